#pragma once

#include <QString>

struct sqlite3;

// The tokenizer of the songs' short-keyword index ("song_gram"), named "short_grams": a text is
// folded character by character (A to Z to lower case, every other character by its Unicode
// case folding) and each pair of neighbours of which one is beyond ASCII is a token (the last
// character pairs with a mark for the end). A query string of two characters is their pair, one
// of one character is that character, asked as a prefix (every pair it starts); the index
// proposes every row whose text holds the keyword (ASCII letters case-blind, the rest as
// stored) and a few more, which the literal match then sorts out. Texts of ASCII alone give no
// tokens: their one- and two-character keywords match most rows and are read from the rows.
inline constexpr char kShortGramTokenizer[] = "short_grams";

// Registers the tokenizer on a connection; a connection without it cannot write song rows
// once the index exists (its triggers would fail). Throws nothing; returns false when the
// engine has no full-text module.
bool registerShortGramTokenizer(sqlite3 *db);

// Whether a keyword is looked up in the short-keyword index: one or two characters, one of
// them beyond ASCII once folded.
bool isShortGramKeyword(const QString &keyword);

// The keyword as a term of that index (quoted, a quote doubled; one character as a prefix).
QString shortGramTerm(const QString &keyword);
