// Alt+letter mnemonics for a window's captions: each caption gets a letter of its own, marked with "&".
#pragma once

#include <QString>
#include <QStringList>

namespace werant::widgets {

// `captions` with a "&" before a letter of each (a letter of the plain Latin alphabet or a digit, which every
// keyboard types with Alt), no letter twice and none of `taken` (lower-case letters).
// A caption prefers the first letter of a word, then any letter; one whose letters are all taken is left
// without a mnemonic. A "&" already in a caption is doubled, so it shows as itself.
QStringList withMnemonics(const QStringList& captions, QString taken = {});

}  // namespace werant::widgets
