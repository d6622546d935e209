// The text type of dtd2skm's records of a DTD (dtd_model.h, dtd_source.h).
#ifndef DTD2SKM_CHAR_TEXT_H
#define DTD2SKM_CHAR_TEXT_H

#include <string>

// Names are UTF-8 texts. Texts that end up inside literals (entity texts, attribute defaults,
// short reference delimiters) keep one code per character of the document character set, so that
// the writers can decide how each character has to be written.
using char_text = std::u32string;

#endif
