/*
 * Works on UTF-8 one code point at a time. next() decodes a point, fold() maps it by the chosen
 * Fold, and append() encodes it again. foldText() chains the three over a whole string.
 * likeMatch() walks pattern and text together and, on a mismatch, backtracks to the latest `%`,
 * folding only the text side. hasPolishMarks() looks for the marked letters in UTF-16 text.
 */
#include "text_match.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <iterator>
#include <string>

namespace werant::data {

namespace {

// Reads one code point of UTF-8; a malformed byte reads as U+FFFD and is skipped alone.
char32_t next(const unsigned char*& at, const unsigned char* end)
{
    const unsigned lead = *at++;
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t point = 0;
    // Example: ą is 0xC4 0x85; 0xC4 & 0x1F gives 0x04, and (0x04 << 6) | (0x85 & 0x3F) gives
    // 0x105.
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        point = lead & 0x07;
    } else {
        // A stray continuation byte, or a lead of 0xF8 and above, consumes that one byte.
        return 0xFFFD;
    }
    for (; more > 0; --more) {
        // A cut-short sequence yields U+FFFD; the continuation bytes read before the break stay
        // consumed.
        if (at == end || (*at & 0xC0) != 0x80)
            return 0xFFFD;
        point = (point << 6) | (*at++ & 0x3F);
    }
    return point;
}

const char16_t polishMarked[] = u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";

// Only lower-case letters are listed; Fold::Plain lowers a letter before it gets here.
char32_t withoutMark(char32_t point)
{
    switch (point) {
    case U'ą':
        return 'a';
    case U'ć':
        return 'c';
    case U'ę':
        return 'e';
    case U'ł':
        return 'l';
    case U'ń':
        return 'n';
    case U'ó':
        return 'o';
    case U'ś':
        return 's';
    case U'ź':
    case U'ż':
        return 'z';
    default:
        return point;
    }
}

char32_t fold(char32_t point, Fold how)
{
    switch (how) {
    case Fold::None:
        return point;
    case Fold::Lower:
        if (point < 0x80)
            return point >= 'A' && point <= 'Z' ? point + 32 : point;
        return QChar::toLower(point);
    case Fold::Upper:
        if (point < 0x80)
            return point >= 'a' && point <= 'z' ? point - 32 : point;
        return QChar::toUpper(point);
    case Fold::Plain:
        if (point < 0x80)
            return point >= 'A' && point <= 'Z' ? point + 32 : point;
        // Example: Ł lowers to ł, then loses its mark to l.
        return withoutMark(QChar::toLower(point));
    }
    return point;
}

// Example: 0x105 is written as 0xC0 | 0x04 = 0xC4, then 0x80 | 0x05 = 0x85.
void append(QByteArray& out, char32_t point)
{
    if (point < 0x80) {
        out.append(char(point));
    } else if (point < 0x800) {
        out.append(char(0xC0 | (point >> 6)));
        out.append(char(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.append(char(0xE0 | (point >> 12)));
        out.append(char(0x80 | ((point >> 6) & 0x3F)));
        out.append(char(0x80 | (point & 0x3F)));
    } else {
        out.append(char(0xF0 | (point >> 18)));
        out.append(char(0x80 | ((point >> 12) & 0x3F)));
        out.append(char(0x80 | ((point >> 6) & 0x3F)));
        out.append(char(0x80 | (point & 0x3F)));
    }
}

const unsigned char* bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

QByteArray foldText(std::string_view utf8, Fold how)
{
    QByteArray out;
    // Folding can change the length (ł is two bytes, l one), so the input size only seeds the
    // buffer.
    out.reserve(qsizetype(utf8.size()));
    const unsigned char* at = bytes(utf8);
    const unsigned char* end = at + utf8.size();
    while (at != end)
        append(out, fold(next(at, end), how));
    return out;
}

bool likeMatch(std::string_view pattern, std::string_view text, Fold how, char32_t escape)
{
    // Only the text is folded, so a pattern can match only if it is already written in the folded
    // form.
    const unsigned char* p = bytes(pattern);
    const unsigned char* const pEnd = p + pattern.size();
    const unsigned char* t = bytes(text);
    const unsigned char* const tEnd = t + text.size();
    // Where to resume after the last `%`: the pattern just behind it and the text it has eaten up to.
    const unsigned char* starPattern = nullptr;
    const unsigned char* starText = nullptr;

    while (t != tEnd) {
        if (p != pEnd) {
            const unsigned char* const patternAt = p;
            char32_t wanted = next(p, pEnd);
            // A run of `%` collapses to one, and its resume point is recorded: the pattern just
            // after it and the text at this point.
            if (wanted == '%' && escape != '%') {
                while (p != pEnd && *p == '%')
                    ++p;
                starPattern = p;
                starText = t;
                continue;
            }
            const unsigned char* const textAt = t;
            const char32_t got = fold(next(t, tEnd), how);
            // `_` accepts the one text character just consumed, whatever it is.
            if (wanted == '_' && escape != '_')
                continue;
            // An escape makes the next pattern character literal; an escape at the very end of the
            // pattern is compared as itself.
            if (escape != 0 && wanted == escape && p != pEnd)
                wanted = next(p, pEnd);
            if (wanted == got)
                continue;
            // On a mismatch both positions return to where this step began, before backtracking
            // below.
            t = textAt;
            p = patternAt;
        }
        // With no `%` seen, any mismatch, or pattern left over at the end of the text, fails the
        // match.
        if (starPattern == nullptr)
            return false;
        p = starPattern;
        // The last `%` eats one more text character. Example: "a%c" against "abc" fails at b,
        // resumes at c and matches.
        next(starText, tEnd);
        t = starText;
    }
    // Trailing `%` signs match the empty rest of the text.
    while (p != pEnd && *p == '%' && escape != '%')
        ++p;
    return p == pEnd;
}

bool hasPolishMarks(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        // The length excludes the terminating nul, and find() gives null when the character is
        // absent.
        return std::char_traits<char16_t>::find(polishMarked, std::size(polishMarked) - 1, c.unicode()) != nullptr;
    });
}

}  // namespace werant::data
