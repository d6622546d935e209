// The marks that stand around a name in an outline line of a model: open parentheses before it,
// connectors, occurrence indicators and close parentheses after it (`(front,`, `item+`,
// `body)`). skelmar reads them off the line; dtd2skm writes model lines that skelmar must read
// the same way, so both take them from here.
#ifndef SKELMAR_MODEL_MARKS_H
#define SKELMAR_MODEL_MARKS_H

inline bool is_occurrence_mark(char c) { return c == '*' || c == '+' || c == '?'; }

inline bool is_model_mark(char c) {
  return c == '&' || c == '(' || c == ')' || c == ',' || c == '|' || is_occurrence_mark(c);
}

#endif
