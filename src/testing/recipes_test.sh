#!/usr/bin/env bash
# The recipes for texts that are not ASCII, run as the documents write them, on texts
# made here, and indexed by the real binary. The documentation test calls it.
#
#   recipes_test.sh CASE TALQUILL RECIPES MANDIR
#
# CASE is one of: utf8, join, pdf, docx, manpage. RECIPES is a directory that holds each
# recipe the documents mark as NAME.sh, and MANDIR the manual pages. Everything happens in the current directory,
# which the caller gives fresh, with relative names only. Exits 77 (skipped) when a tool
# that the case needs is missing.
set -euo pipefail

case=$1
talquill=$(realpath "$2")
recipes=$(realpath "$3")
mandir=$(realpath "$4")

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  local tool
  for tool; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done
}

# The recipe NAME as the documents write it.
recipe() {
  [[ -s $recipes/$1.sh ]] || fail "the documents have no recipe $1"
  cat "$recipes/$1.sh"
}

# Runs the recipe NAME, with every SED_SCRIPT applied to its text first.
run_recipe() {
  local name=$1 text
  shift
  text=$(recipe "$name")
  for edit; do text=$(sed "$edit" <<<"$text"); done
  bash -euo pipefail -c "$text" || fail "recipe $name failed"
}

# The index as "WORD PAGES" lines.
entries() {
  tr -d '\r' <"$1" | awk '{ print $1, $2 }'
}

index_of() {
  rm -f BOOK.tql
  "$talquill" BOOK.TXT "$@" >console.txt 2>&1 || fail "talquill BOOK.TXT $* exited with $?"
  entries BOOK.tql
}

expect_entries() {
  local got=$1 want=$2 what=$3
  [[ $got == "$want" ]] || fail "$what"$'\n'"$(diff <(echo "$want") <(echo "$got"))"
}

expect_lines() {
  local got=$1 what=$2 line
  shift 2
  for line; do
    grep -qxF -- "$line" <<<"$got" || fail "$what: no entry '$line' in:"$'\n'"$got"
  done
}

printf 'THE AND THEY SHE HAD WAS HIS ONE FOR\r\n' >TALQUILL.OMT

case $case in
utf8)
  need iconv sed
  # A UTF-8 manuscript as a word processor saves it (a byte-order mark, CR LF, curly
  # quotes, dashes, accented letters, a U+2010 hyphen at a line end, a soft hyphen inside
  # a word, letters with no ASCII spelling), and the same text as a typist would write it
  # in ASCII. Both have the same lines and pages.
  printf '\xef\xbb\xbfThe keeper\xe2\x80\x99s caf\xc3\xa9 didn\xe2\x80\x99t close\xe2\x80\x94it never did.\r\n' >BOOK.utf8
  printf 'Her r\xc3\xa9sum\xc3\xa9 named \xe2\x80\x9cZ\xc3\xbcrich\xe2\x80\x9d and the \xc5\x93uvre of the expan\xe2\x80\x90\r\n' >>BOOK.utf8
  printf 'sion years\xe2\x80\xa6\r\n\x0cThe harbour\xc2\xadmaster\xe2\x80\x99s na\xc3\xafve stra\xc3\x9fe \xce\xb1\xce\xb2\xce\xb3 gazette they\xe2\x80\x99re reading.\r\n' >>BOOK.utf8
  mkdir plain
  printf "The keeper's cafe didn't close it never did.\n" >plain/BOOK.TXT
  printf 'Her resume named "Zurich" and the oeuvre of the expansion\n' >>plain/BOOK.TXT
  printf "years...\n\fThe harbourmaster's naive strasse ??? gazette they're reading.\n" >>plain/BOOK.TXT
  cp TALQUILL.OMT plain/
  want=$(cd plain && index_of)
  expect_lines "$want" "the ASCII spelling" "CAFE 1" "EXPANSION 1" "KEEPERS 1" "OEUVRE 1" \
    "HARBOURMASTERS 2" "STRASSE 2" "READING 2" "ZURICH 1"
  # The recipe pins its own locale: a user's C locale must not change the result.
  for locale in C.UTF-8 C; do
    LC_ALL=$locale run_recipe ascii
    got=$(index_of)
    expect_entries "$got" "$want" "UTF-8 through the recipe (LC_ALL=$locale) differs from its ASCII spelling"
    cmp -s BOOK.tql plain/BOOK.tql || fail "the index files differ byte for byte"
  done
  ;;

join)
  need iconv sed
  # Input text | arguments after BOOK.TXT | the index it must give.
  cases=(
    'keeper expan-\nsion, lantern\n' '' 'EXPANSION 1|KEEPER 1|LANTERN 1'
    # A real compound gives the entry it has on one line, hyphens inside it included.
    'a well-\nknown-ish word\n' '' 'WELLKNOWNISH 1|WORD 1'
    # A dash, at a line end or inside a line, is a blank.
    'the mast--\nrigging, dark--light\n' '' 'DARK 1|LIGHT 1|MAST 1|RIGGING 1'
    # Not joined across a page.
    'beacon expan-\n\fsion\n' '' 'BEACON 1|EXPAN 1|SION 2'
    # Nor when the next line starts with no letter; that line's own end still counts.
    'beacon expan-\n\nsion; fifteen expan-\n1914 harbour-\nmasters\n' '' 'BEACON 1|EXPAN 1|FIFTEEN 1|HARBOURMASTERS 1|SION 1'
    # The lines keep their count: counted pages do not move.
    'keeper expan-\nsion\nbeacon\nharbour\nquay\n' '/ 1 2' 'BEACON 2|EXPANSION 1|HARBOUR 2|KEEPER 1|QUAY 3'
    # Several in a row, CR LF line ends, a hyphen on the last line.
    'lamp expan-\r\nsion harbour-\r\nmasters ending-' '' 'ENDING 1|EXPANSION 1|HARBOURMASTERS 1|LAMP 1'
  )
  for ((i = 0; i < ${#cases[@]}; i += 3)); do
    # shellcheck disable=SC2059  # the cases are printf formats
    printf "${cases[i]}" >BOOK.utf8
    run_recipe ascii
    # shellcheck disable=SC2086  # the arguments are words
    got=$(index_of ${cases[i + 1]})
    expect_entries "$got" "$(tr '|' '\n' <<<"${cases[i + 2]}")" "join case: ${cases[i]}"
  done
  ;;

pdf)
  need groff gropdf pdftotext iconv sed
  # A title page, then three pages printed 37 to 39 under a running head, a page number
  # at the foot, words hyphenated at line ends, and the fi and fl ligatures of the font.
  cat >book.ms <<'EOF'
.nh
.ds LH The Lighthouse Ledger
.ds CH
.ds RH Chapter Three
.ds CF \\n[%]
.ce 2
The Lighthouse Ledger
A Chronicle of the Point
.pn 37
.bp
.LP
Harbourmasters along the coast trusted the keeper\[cq]s ledger.
When a schooner went missing they sent a boy to ask whether she had
rounded the point, and the keeper found the entry by lamplight in the expan-
.br
sion of his careful, well-
.br
known hand.
.bp
.LP
The inspectors drank coffee at the caf\['e] on the quay and didn\[cq]t
sign the book\[em]they never did.
.bp
.LP
A storm lasted three days, and the gulls flew inland to the fields.
The schooner Marigold passed safely at dawn, and the keeper wrote one
last line in Z\[:u]rich ink.
EOF
  groff -ms -Tpdf -dpaper=a4 -P-pa4 book.ms >BOOK.pdf || fail "groff made no PDF"

  # Every PDF page is a page, the title page being page 1; the heads are indexed too.
  run_recipe pdf
  run_recipe ascii
  got=$(index_of)
  expect_lines "$got" "the whole PDF" "CHRONICLE 1" "LIGHTHOUSE 1,2,3,4" "CHAPTER 2,3,4" \
    "THREE 2,3,4" "POINT 1,2" "EXPANSION 2" "WELLKNOWN 2" "CAFE 3" "BOOK 3" "DID 3" \
    "KEEPER 2,4" "SCHOONER 2,4" "ZURICH 4"

  # From the first numbered page, between head and foot, with its printed number.
  rm BOOK.utf8 BOOK.TXT
  run_recipe pdf-book
  run_recipe ascii
  got=$(index_of / 37)
  expect_entries "$got" "ALONG 37
ASK 37
BOOK 38
BOY 37
CAFE 38
CAREFUL 37
COAST 37
COFFEE 38
DAWN 39
DAYS 39
DID 38
DRANK 38
ENTRY 37
EXPANSION 37
FIELDS 39
FLEW 39
FOUND 37
GULLS 39
HAND 37
HARBOURMASTERS 37
INK 39
INLAND 39
INSPECTORS 38
KEEPER 37,39
KEEPERS 37
LAMPLIGHT 37
LAST 39
LASTED 39
LEDGER 37
LINE 39
MARIGOLD 39
MISSING 37
NEVER 38
PASSED 39
POINT 37
QUAY 38
ROUNDED 37
SAFELY 39
SCHOONER 37,39
SENT 37
SIGN 38
STORM 39
THREE 39
TRUSTED 37
WELLKNOWN 37
WENT 37
WHEN 37
WHETHER 37
WROTE 39
ZURICH 39" "the book's pages 37 to 39 without heads and feet"
  ;;

docx)
  need pandoc iconv sed
  # A document in two parts with a page break between them in the .docx (pandoc cannot
  # write one into an .odt, which is checked for its words alone).
  cat >book.md <<'EOF'
The keeper’s first letter praised the café in Zürich.

```{=openxml}
<w:p><w:r><w:br w:type="page"/></w:r></w:p>
```

The second letter, written after the storm, said the schooner couldn’t land and
the harbour—for once—was empty.
EOF
  pandoc book.md -o BOOK.docx
  pandoc book.md -o BOOK.odt
  if command -v unzip >/dev/null; then
    unzip -p BOOK.docx word/document.xml | grep -q 'w:type="page"' || fail "the .docx has no page break"
  fi
  want='AFTER 1
CAFE 1
COULD 1
EMPTY 1
FIRST 1
HARBOUR 1
KEEPERS 1
LAND 1
LETTER 1
ONCE 1
PRAISED 1
SAID 1
SCHOONER 1
SECOND 1
STORM 1
WRITTEN 1
ZURICH 1'
  for ext in docx odt; do
    rm -f BOOK.utf8 BOOK.TXT
    run_recipe docx "s/\.docx/.$ext/g"
    run_recipe ascii
    # The page break is gone: every word is on page 1.
    expect_entries "$(index_of)" "$want" "the .$ext document"
  done
  ;;

manpage)
  need groff
  # The manual pages show the documents' commands, character for character.
  for shown in talquill.1:ascii talquill.1:pdf talquill.1:docx tqmerge.1:parts; do
    page=${shown%%:*} name=${shown#*:}
    groff -man -Tascii -P-cbou "$mandir/$page" 2>/dev/null | sed 's/^ *//' >page.txt
    text=$(recipe "$name")
    while IFS= read -r line; do
      grep -qxF -- "${line#"${line%%[! ]*}"}" page.txt ||
        fail "$page does not show this line of the $name recipe: $line"
    done <<<"$text"
  done
  ;;

*)
  fail "no such case: $case"
  ;;
esac
echo "recipes $case: ok"
