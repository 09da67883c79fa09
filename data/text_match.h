// Case folding and LIKE matching shared by the SQL functions of every connection and by the
// in-memory filter of a query, so that both give the same answer for the same row.
#pragma once

#include <QByteArray>
#include <string_view>

namespace werant::data {

// Plain: lower case, and the Polish letters without their marks (ą→a, ć→c, ę→e, ł→l, ń→n, ó→o, ś→s,
// ź→z, ż→z), for a search that forgives a phrase typed without them.
enum class Fold { None, Lower, Upper, Plain };

// Folds every letter of UTF-8 text (ASCII and beyond: Ą Ć Ę Ł Ń Ó Ś Ź Ż and the rest).
QByteArray foldText(std::string_view utf8, Fold fold);

// Case-sensitive LIKE: `%` stands for any run of characters, `_` for one character, `escape`
// (0 for none) makes the next pattern character literal. Each text character is folded by `fold`
// before it is compared, so `likeMatch(p, t, Fold::Lower)` is `lower(t) like p`.
bool likeMatch(std::string_view pattern, std::string_view text, Fold fold = Fold::None, char32_t escape = 0);

// Whether `text` holds a Polish letter with its mark, in either case.
bool hasPolishMarks(const QString& text);

}  // namespace werant::data
