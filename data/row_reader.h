// Reads the rows of a query's statement into its RowStore, as many at a time as asked: the query
// reads the first screen at once and the rest in blocks between events. Bounds what one query holds
// in memory, by rows and by bytes of text and blobs, with an error naming the query.
#pragma once

#include <QString>

#include <memory>

namespace werant::data {

class Connection;
class RowStore;
class Statement;

class RowReader {
public:
    RowReader();
    ~RowReader();
    Q_DISABLE_COPY_MOVE(RowReader)

    // The most text and blob bytes the rows of one query may hold; the default is the most a cached
    // row can address.
    static void setTextLimit(quint64 bytes);
    static quint64 textLimit();

    // Reads the rows of `statement` from now on: with `withRowid`, its column 0 is the rowid.
    void start(std::unique_ptr<Statement> statement, bool withRowid);
    // Whether rows remain to be read.
    bool pending() const { return statement_ != nullptr; }
    void stop();

    // Room in `rows` for every row of `table`, taken at once so the store grows by no copies.
    void reserve(const Connection& connection, const QString& table, RowStore& rows) const;
    // Appends up to `limit` more rows (every one with -1) to `rows`. The statement is dropped once
    // its last row is read or reading fails; a failure throws, naming the query `name`.
    void read(RowStore& rows, int limit, const QString& name);

private:
    std::unique_ptr<Statement> statement_;
    bool withRowid_ = false;
};

}  // namespace werant::data
