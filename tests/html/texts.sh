#!/bin/sh
# The texts of the description in the page: a description that is valid UTF-8 is copied as it is,
# any other is read as ISO 8859-1 and written in UTF-8; the page is valid UTF-8; every text is
# escaped for HTML (comments, entity texts, defaults), so that none of it becomes markup.
#   texts.sh SKELMAR FIXTURES
set -u
skelmar=$1 fixtures=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0
cp "$fixtures/latin1.skm" "$fixtures/utf8.skm" "$scratch/"
cd "$scratch" || exit 1
"$skelmar" --html latin1 >/dev/null 2>&1 || { echo "FAIL: skelmar --html latin1"; exit 1; }
"$skelmar" --html utf8 >/dev/null 2>&1 || { echo "FAIL: skelmar --html utf8"; exit 1; }
has() {  # has FILE TEXT: the page holds TEXT byte for byte
  grep -qF -- "$2" "$1" || { echo "FAIL: $1 does not hold: $2"; failures=$((failures + 1)); }
}
lacks() {
  ! grep -qF -- "$2" "$1" || { echo "FAIL: $1 holds: $2"; failures=$((failures + 1)); }
}
for page in latin1.html utf8.html; do
  iconv -f UTF-8 -t UTF-8 "$page" >/dev/null 2>&1 || { echo "FAIL: $page is not valid UTF-8"; failures=$((failures + 1)); }
done
# The comment lines above menu, as two paragraphs; ISO 8859-1 bytes in UTF-8, markup escaped.
has latin1.html "<p>Menu of the Café &lt;b&gt;Bleu&lt;/b&gt; &amp; sons.</p><p>Second paragraph: &quot;quoted&quot; and &#39;single&#39;.</p>"
has latin1.html "&quot;© Café &amp; &lt;Co&gt;&quot;"
has latin1.html "&quot;5 &lt;EUR&gt;&quot;"
lacks latin1.html "<b>Bleu"
lacks latin1.html "<Co>"
has utf8.html "<p>A naïve ☃ menu.</p>"
lacks utf8.html "Ã"
echo "$failures failures"
[ "$failures" -eq 0 ]
