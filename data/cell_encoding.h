// How the row store packs a row read from the file into bytes: its rowid as a varint, then each cell
// as a one-byte tag and its value. The tag holds the cell's kind in its low three bits; for text and
// blobs it also holds the length above them when that is below `longText`, otherwise a varint after
// the tag does. Integers follow as zigzag varints, reals as their eight bytes, text and blobs as the
// bytes SQLite gave. Inline, since the store packs and reads every cell through these.
#pragma once

#include <QtGlobal>

#include <cstddef>

namespace werant::data::packed {

enum Kind : quint8 { Null, Integer, Real, Text, Blob };
constexpr quint8 longText = 31;

// The most bytes a varint takes, and a cell's tag with its number or text length.
constexpr size_t longestVarint = 10;
constexpr size_t longestCellHead = 1 + longestVarint;

inline quint64 zigzag(qint64 value)
{
    return (quint64(value) << 1) ^ quint64(value >> 63);
}

inline qint64 unzigzag(quint64 value)
{
    return qint64(value >> 1) ^ -qint64(value & 1);
}

inline char* putVarint(char* out, quint64 value)
{
    while (value >= 0x80) {
        *out++ = char(quint8(value) | 0x80);
        value >>= 7;
    }
    *out++ = char(value);
    return out;
}

inline quint64 getVarint(const char*& in)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 byte = quint8(*in++);
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

inline void skipVarint(const char*& in)
{
    while (quint8(*in++) & 0x80) {
    }
}

// The tag of a text or blob cell of `size` bytes, and its length when the tag cannot hold it.
inline char* putBytesHead(char* out, Kind kind, size_t size)
{
    if (size < longText) {
        *out++ = char(kind | (size << 3));
        return out;
    }
    *out++ = char(kind | (longText << 3));
    return putVarint(out, size);
}

// The length of a text or blob cell with the tag `tag`; `in` points past the tag.
inline size_t bytesLength(quint8 tag, const char*& in)
{
    return (tag >> 3) < longText ? (tag >> 3) : getVarint(in);
}

// Moves `in` past the cell it points at.
inline void skipCell(const char*& in)
{
    const quint8 tag = quint8(*in++);
    switch (tag & 7) {
    case Integer:
        skipVarint(in);
        break;
    case Real:
        in += sizeof(double);
        break;
    case Text:
    case Blob:
        in += bytesLength(tag, in);
        break;
    default:
        break;
    }
}

}  // namespace werant::data::packed
