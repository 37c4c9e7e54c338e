/*
 * Gives RowReader one of two row sources, chosen in its constructor. When the connection has an
 * SQLite handle, the source is a prepared statement stepped directly; otherwise it is a
 * forward-only query whose row is copied into QVariants on each next(). Both fill the column names
 * once, at construction, and the RowReader getters only forward to the source. kind(), the typed
 * getters and textView() answer for the row the last successful next() reached, so next() must
 * come before any cell is read.
 */
#include "db/row_reader.h"

#include "db/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>
#include <vector>

namespace kw {

// The interface both back-ends implement; names_ is filled by each constructor and not changed
// afterwards.
class RowReader::Source {
public:
    virtual ~Source() = default;
    virtual bool next() = 0;
    virtual CellKind kind(int c) const = 0;
    virtual qint64 integer(int c) const = 0;
    virtual double real(int c) const = 0;
    virtual QString text(int c) const = 0;
    virtual QAnyStringView textView(int c) const = 0;
    virtual QVariant value(int c) const = 0;

    const QStringList& names() const { return names_; }

protected:
    QStringList names_;
};

namespace {

// The rows of the database file read straight from an SQLite statement on the
// connection's own handle.
class SqliteSource final : public RowReader::Source {
public:
    SqliteSource(Database& db, sqlite3* handle, const QString& sql, const QVariantList& params)
        : db_(db)
        , handle_(handle) {
        const QByteArray utf8 = sql.toUtf8();
        check(
            sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &statement_, nullptr));
        // SQLite would leave unbound parameters NULL without complaint, so a count that differs
        // from the values given is refused.
        if (sqlite3_bind_parameter_count(statement_) != int(params.size()))
            throw db_.failure(QStringLiteral("Parameter count mismatch"));
        // SQLite numbers parameters from 1.
        for (int i = 0; i < params.size(); ++i)
            check(bind(i + 1, BoundValue(params.at(i))));
        // One kind slot per result column, refreshed by every next().
        kinds_.resize(size_t(sqlite3_column_count(statement_)));
        for (int c = 0; c < int(kinds_.size()); ++c)
            names_.append(QString::fromUtf8(sqlite3_column_name(statement_, c)));
    }
    // Finalizing releases the statement whether or not all rows were read.
    ~SqliteSource() override { sqlite3_finalize(statement_); }

    bool next() override {
        // Once the end has been reached, further calls return false without stepping the finished
        // statement again.
        if (done_)
            return false;
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_DONE) {
            done_ = true;
            return false;
        }
        // Any other code is an error, and check throws it with SQLite's message and extended code.
        if (result != SQLITE_ROW)
            check(result);
        // Read before any cell is converted: SQLite's type of a converted cell changes.
        for (int c = 0; c < int(kinds_.size()); ++c)
            kinds_[size_t(c)] = kindOf(sqlite3_column_type(statement_, c));
        return true;
    }

    CellKind kind(int c) const override { return kinds_[size_t(c)]; }

    qint64 integer(int c) const override {
        switch (kind(c)) {
        case CellKind::Null:
            return 0;
        case CellKind::Integer:
            return sqlite3_column_int64(statement_, c);
        default:
            // Real, text and blob cells go through the QVariant conversion: a text cell "12" gives
            // 12.
            return value(c).toLongLong();
        }
    }

    double real(int c) const override {
        switch (kind(c)) {
        case CellKind::Null:
            return 0;
        case CellKind::Integer:
            return double(sqlite3_column_int64(statement_, c));
        case CellKind::Real:
            return sqlite3_column_double(statement_, c);
        default:
            return value(c).toDouble();
        }
    }

    QString text(int c) const override {
        switch (kind(c)) {
        case CellKind::Null:
            return {};
        case CellKind::Text:
            // Decoded straight from SQLite's UTF-8 buffer, without first building a QVariant.
            return utf8(c).toString();
        default:
            return value(c).toString();
        }
    }

    QAnyStringView textView(int c) const override {
        // The view points into SQLite's own buffer, so it is valid only until the next step.
        return kind(c) == CellKind::Text ? QAnyStringView(utf8(c)) : QAnyStringView();
    }

    QVariant value(int c) const override {
        switch (kind(c)) {
        case CellKind::Null:
            // A null QVariant of type QString: isNull() is true and toString() gives an empty
            // string.
            return QVariant(QMetaType::fromType<QString>());
        case CellKind::Integer:
            return QVariant(qint64(sqlite3_column_int64(statement_, c)));
        case CellKind::Real:
            return QVariant(sqlite3_column_double(statement_, c));
        case CellKind::Text:
            return QVariant(utf8(c).toString());
        case CellKind::Other:
            break;
        }
        // Blob cells, copied out of SQLite's buffer into a QByteArray.
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement_, c));
        return QVariant(QByteArray(blob, sqlite3_column_bytes(statement_, c)));
    }

private:
    static CellKind kindOf(int type) {
        switch (type) {
        case SQLITE_NULL:
            return CellKind::Null;
        case SQLITE_INTEGER:
            return CellKind::Integer;
        case SQLITE_FLOAT:
            return CellKind::Real;
        case SQLITE_TEXT:
            return CellKind::Text;
        default:
            // SQLITE_BLOB is the remaining type and lands here.
            return CellKind::Other;
        }
    }

    // A text cell as SQLite holds it (pointer first, then its length, as SQLite asks).
    QUtf8StringView utf8(int c) const {
        const unsigned char* text = sqlite3_column_text(statement_, c);
        return QUtf8StringView(text, sqlite3_column_bytes(statement_, c));
    }

    // Binds as Qt's SQLite driver does: NULL for a null value (a null text, an invalid
    // date), numbers as numbers, bytes as a blob, everything else (texts, dates as the
    // dialect writes them) as its text.
    int bind(int position, const QVariant& value) {
        // A null QString binds NULL, while an empty but non-null QString("") binds an empty text.
        if (isNullValue(value))
            return sqlite3_bind_null(statement_, position);
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // A bool binds as 0 or 1.
            return sqlite3_bind_int64(statement_, position, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(statement_, position, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local QByteArray is gone
            // when bind returns.
            return sqlite3_bind_blob64(statement_, position, bytes.constData(),
                                       sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            return sqlite3_bind_text64(statement_, position, text.constData(),
                                       sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }

    static bool isNullValue(const QVariant& value) {
        // An invalid QVariant already counts as null here, before its type is looked at.
        if (value.isNull())
            return true;
        switch (value.typeId()) {
        case QMetaType::QString:
            return static_cast<const QString*>(value.constData())->isNull();
        case QMetaType::QByteArray:
            return static_cast<const QByteArray*>(value.constData())->isNull();
        case QMetaType::QDate:
            // An invalid date, such as QDate(), binds NULL rather than an empty text.
            return !value.toDate().isValid();
        case QMetaType::QDateTime:
            return !value.toDateTime().isValid();
        case QMetaType::QTime:
            return !value.toTime().isValid();
        default:
            return false;
        }
    }

    void check(int result) {
        // Only non-OK codes throw; the extended code is passed on as text.
        if (result != SQLITE_OK)
            throw db_.failure(QString::fromUtf8(sqlite3_errmsg(handle_)),
                              QString::number(sqlite3_extended_errcode(handle_)));
    }

    Database& db_;
    sqlite3* handle_;
    sqlite3_stmt* statement_ = nullptr;
    std::vector<CellKind> kinds_;
    bool done_ = false;
};

// The rows of the server read through a forward-only query, each row's values taken
// once.
class QuerySource final : public RowReader::Source {
public:
    QuerySource(Database& db, const QString& sql, const QVariantList& params)
        : db_(db)
        , query_(db.OpenQuery(sql, params)) {
        // OpenQuery has already run the statement; the column names come from its record before
        // any row is read.
        const QSqlRecord record = query_.record();
        for (int c = 0; c < record.count(); ++c)
            names_.append(record.fieldName(c));
        row_.resize(size_t(record.count()));
    }

    bool next() override {
        if (!query_.next()) {
            // query_.next() returns false both at the end and on failure; a valid lastError tells
            // the two apart, and only a failure throws.
            if (query_.lastError().isValid())
                throw db_.failure(query_.lastError().text().trimmed(),
                                  query_.lastError().nativeErrorCode());
            return false;
        }
        // Each cell is fetched from the query once per row and then served from row_.
        for (int c = 0; c < int(row_.size()); ++c)
            row_[size_t(c)] = query_.value(c);
        return true;
    }

    CellKind kind(int c) const override {
        const QVariant& cell = row_[size_t(c)];
        // Null is checked first, so a NULL integer column still reads as Null, not Integer.
        if (cell.isNull())
            return CellKind::Null;
        switch (cell.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return CellKind::Integer;
        case QMetaType::Float:
        case QMetaType::Double:
            return CellKind::Real;
        case QMetaType::QString:
            return CellKind::Text;
        // Dates, times, byte arrays and other types read as Other.
        default:
            return CellKind::Other;
        }
    }
    qint64 integer(int c) const override { return row_[size_t(c)].toLongLong(); }
    double real(int c) const override { return row_[size_t(c)].toDouble(); }
    QString text(int c) const override { return row_[size_t(c)].toString(); }
    QAnyStringView textView(int c) const override {
        const QVariant& cell = row_[size_t(c)];
        // Views the QString held in row_, valid until the next call overwrites the cell.
        return cell.typeId() == QMetaType::QString
                   ? QAnyStringView(*static_cast<const QString*>(cell.constData()))
                   : QAnyStringView();
    }
    QVariant value(int c) const override { return row_[size_t(c)]; }

private:
    Database& db_;
    QSqlQuery query_;
    std::vector<QVariant> row_;
};

} // namespace

RowReader::RowReader(Database& db, const QString& sql, const QVariantList& params) {
    // Throws before any statement is prepared when the connection is closed.
    db.requireOpen();
    if (sqlite3* handle = SqliteHandle(db.connection()))
        source_ = std::make_unique<SqliteSource>(db, handle, sql, params);
    else
        source_ = std::make_unique<QuerySource>(db, sql, params);
}

// Defined here, where Source is a complete type, because unique_ptr must be able to destroy it.
RowReader::~RowReader() = default;

bool RowReader::next() {
    return source_->next();
}

int RowReader::columnCount() const {
    return int(source_->names().size());
}

int RowReader::column(QStringView name) const {
    const QStringList& names = source_->names();
    // The first matching name wins, and duplicates after it are never returned: "id" finds a
    // column named "ID".
    for (int c = 0; c < names.size(); ++c)
        if (name.compare(names.at(c), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

CellKind RowReader::kind(int c) const {
    return source_->kind(c);
}

qint64 RowReader::integer(int c) const {
    return source_->integer(c);
}

double RowReader::real(int c) const {
    return source_->real(c);
}

QString RowReader::text(int c) const {
    return source_->text(c);
}

QAnyStringView RowReader::textView(int c) const {
    return source_->textView(c);
}

QVariant RowReader::value(int c) const {
    return source_->value(c);
}

} // namespace kw
