#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The central's vocabulary of recorded words, by which a voice destination
// speaks each reported event as up to two words. The central knows a word by
// its number, 0 to 229; the site stores both the number and the text.

// The text of every word, indexed by its number.
const QStringList &MotTexts();

// The items of the code editor's word lists: item 0 is "no word", items 1 to
// 230 the words in alphabetical order, with the list's own oddities: "Est"
// and "Réservé" are each two items, "ZEPHORT" is a word of no number, and
// word 104 has no item.
const QStringList &MotListTexts();

// The number of a word's text: the first number whose text is equal (case
// and accents included). Word 106 is also found under its longer spelling
// "Merci faire néc.". Nothing for a text that is no word: such a text is
// refused, never stored under another number.
std::optional<int> MotNumberFromText(const QString &text);

// The first list item showing a word number; nothing for a number outside
// 0-229 or a word the list lacks.
std::optional<int> MotListIndexFromNumber(int number);

// The text of a word number; nothing outside 0-229.
std::optional<QString> MotText(int number);

// The text that reading a central's configuration stores for a word number:
// MotText's, but word 106 under its longer spelling "Merci faire néc.".
// Nothing outside 0-229.
std::optional<QString> VoiceWordText(int number);
