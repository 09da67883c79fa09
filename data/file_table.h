// A query's table in a SQLite file: rows written back by rowid, in the file's own transactions.
#pragma once

#include "table_home.h"

namespace werant::data {

class Connection;

class FileTable final : public TableHome {
public:
    // `table` keeps rowids; its rows are read by the query from the file itself.
    FileTable(Connection& connection, QString table);

    bool readsWholeTable() const override { return false; }
    void readTable(QStringList& columns, QStringList& declaredTypes, RowStore& rows, quint64 textLimit,
                   const QString& name) const override;
    void begin() const override;
    void commit() const override;
    void rollback() const noexcept override;
    qint64 write(const QStringList& columns, bool stored, qint64 key, const QVariantList& values,
                 const std::vector<bool>& dirty) const override;
    void remove(const QStringList& columns, qint64 key, const QVariantList& values) const override;
    std::optional<QVariantList> read(const QStringList& columns, qint64 key) const override;

private:
    Connection& connection_;
    QString table_;
};

}  // namespace werant::data
