/*
 * Reads the first worksheet of an Excel 97-2003 workbook into an ImportTable, showing each cell as
 * the spreadsheet displayed it. CompoundFile checks the container, builds the sector tables and
 * hands out the "Workbook" stream. RecordReader cuts that stream into records, each grouped with
 * its CONTINUE pieces, and PieceCursor reads numbers and texts across those pieces. BiffReader
 * reads the global records into a Workbook first, then the records of the first worksheet into a
 * grid of SheetCell rows. Finally it turns that grid into the table; any malformed structure
 * throws ImportFileError.
 */
#include "catalogues/import_xls.h"

#include "catalogues/import_number_format.h"
#include "catalogues/import_reader.h"

#include <QFile>
#include <QHash>
#include <QVector>
#include <cstring>
#include <vector>

// An .xls workbook (Excel 97-2003, BIFF8) is a compound file: a small file system of
// sectors whose stream "Workbook" holds records. The global records come first (shared
// strings, number formats, cell formats, the list of sheets), then each sheet's records
// with its cells. A formula cell keeps the result the spreadsheet program computed when
// it saved the file, which is the value the user saw; a cell's format record says how
// its number was shown (a date, fixed decimals).
namespace kw {

namespace {

// The largest workbook read (a guard against files that are no workbooks).
constexpr qint64 kMaxWorkbookBytes = 256LL * 1024 * 1024;
// Cell coordinates at or past these limits make cell() treat the workbook as damaged.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

QString damagedText(const QString& path) {
    return QStringLiteral("Plik \"%1\" nie jest poprawnym skoroszytem XLS.")
        .arg(ImportFileName(path));
}

QString oldFormatText(const QString& path) {
    return QStringLiteral("Skoroszyt \"%1\" zapisano w starym formacie Excel (sprzed wersji "
                          "97). Zapisz go w arkuszu jako XLS (Excel 97-2003), XLSX lub CSV i "
                          "wybierz ponownie.")
        .arg(ImportFileName(path));
}

// Little-endian read, independent of the host's byte order: bytes 0x34 0x12 give 0x1234.
quint16 u16(const char* p) {
    return static_cast<quint16>(static_cast<quint8>(p[0]) | (static_cast<quint8>(p[1]) << 8));
}

quint32 u32(const char* p) {
    return u16(p) | (static_cast<quint32>(u16(p + 2)) << 16);
}

// The eight bytes are assembled little-endian into an integer and copied bit for bit into a
// double, so the result does not depend on the host's byte order.
double f64(const char* p) {
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<quint8>(p[i]);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// ---- the compound file ----

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoStream = 0xFFFFFFFF;

// Holds its own copy of the file bytes, padded to whole sectors, and all the tables needed to
// follow any stream's sector chain.
class CompoundFile {
public:
    CompoundFile(const QByteArray& bytes, const QString& path)
        : bytes_(bytes)
        , path_(path) {
        static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (bytes.size() < 512 || std::memcmp(bytes.constData(), kSignature, 8) != 0)
            fail();
        const char* h = bytes_.constData();
        // The sector size is 1 << shift, so only 512- or 4096-byte sectors are accepted.
        const int shift = u16(h + 30);
        if ((shift != 9 && shift != 12) || u16(h + 32) != 6)
            fail();
        sectorSize_ = 1 << shift;
        // A last sector that the writer left short reads as if filled with zeros.
        if (const qsizetype rest = bytes_.size() % sectorSize_)
            bytes_.append(QByteArray(sectorSize_ - rest, '\0'));
        // Re-read after the append, because the append may have moved the data.
        h = bytes_.constData();
        miniCutoff_ = u32(h + 56);
        // The FAT must exist before any chain can be followed, so it is built before the directory
        // chain is read.
        readFat(u32(h + 44), u32(h + 68), u32(h + 72));
        directory_ = chain(u32(h + 48), fat_);
        if (directory_.size() < 128)
            fail();
        const char* root = directory_.constData();
        // The mini table is read only when its sector count (offset 64) is non-zero; otherwise it
        // stays empty.
        const QByteArray miniFatBytes = u32(h + 64) == 0 ? QByteArray() : chain(u32(h + 60), fat_);
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            miniFat_.append(u32(miniFatBytes.constData() + i));
        // The mini stream lives in the root entry's chain, cut to the root's stated size. It must
        // be set before streamData() reads any mini chain.
        miniStream_ = chain(u32(root + 116), fat_).left(u32(root + 120));
    }

    // The top-level stream `name` (any letter case); null when there is none.
    QByteArray stream(const QString& name) const {
        // Only the root's direct child and that child's sibling tree are walked; entries are never
        // descended into, so nested storages are not searched.
        QVector<quint32> pending{u32(directory_.constData() + 76)}; // the root's children
        QVector<bool> seen(directory_.size() / 128, false);
        while (!pending.isEmpty()) {
            const quint32 id = pending.takeLast();
            if (id == kNoStream)
                continue;
            // The seen flags make a looping or shared sibling link count as damage rather than
            // looping forever.
            if (id >= static_cast<quint32>(seen.size()) || seen[id])
                fail();
            seen[id] = true;
            const char* entry = directory_.constData() + id * 128;
            pending << u32(entry + 68) << u32(entry + 72); // left and right siblings
            // The stored length counts bytes including the terminating character. For example, 18
            // bytes give 8 characters. The cap of 64 bytes keeps the read inside the 128-byte
            // entry.
            const int nameBytes = std::min<int>(u16(entry + 64), 64);
            const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t*>(entry),
                                                         std::max(0, nameBytes / 2 - 1));
            // Only entries whose type byte at offset 66 is 2 are returned.
            if (entry[66] == 2 && entryName.compare(name, Qt::CaseInsensitive) == 0)
                return streamData(u32(entry + 116), u32(entry + 120));
        }
        return QByteArray();
    }

private:
    [[noreturn]] void fail() const { throw ImportFileError(damagedText(path_)); }

    // The whole sectors after the header.
    qint64 sectorCount() const { return bytes_.size() / sectorSize_ - 1; }

    const char* sector(quint32 n) const {
        if (n >= sectorCount())
            fail();
        return bytes_.constData() + (static_cast<qint64>(n) + 1) * sectorSize_;
    }

    // The first 109 FAT sector numbers sit in the header. Any others come from a chain of DIFAT
    // sectors, each holding sectorSize_/4 - 1 numbers and, in its last word, the next DIFAT
    // sector. With 512-byte sectors and 200 FAT sectors, 109 come from the header and 91 from the
    // first DIFAT sector.
    void readFat(quint32 fatSectors, quint32 difat, quint32 difatSectors) {
        // Neither table can have more sectors than the file.
        if (fatSectors > sectorCount() || difatSectors > sectorCount())
            fail();
        QVector<quint32> fatList;
        const char* header = bytes_.constData();
        for (quint32 i = 0; i < std::min<quint32>(fatSectors, 109); ++i)
            fatList.append(u32(header + 76 + 4 * i));
        const int perSector = sectorSize_ / 4 - 1;
        for (quint32 d = 0; d < difatSectors && fatList.size() < static_cast<qint64>(fatSectors);
             ++d) {
            const char* s = sector(difat);
            for (int i = 0; i < perSector && fatList.size() < static_cast<qint64>(fatSectors); ++i)
                fatList.append(u32(s + 4 * i));
            difat = u32(s + 4 * perSector);
        }
        // A DIFAT chain that runs out before all the FAT sectors are listed is damage.
        if (fatList.size() != static_cast<qint64>(fatSectors))
            fail();
        // Each FAT sector adds sectorSize_/4 entries, so fat_ holds 128 entries per sector with
        // 512-byte sectors.
        for (quint32 f : fatList) {
            const char* s = sector(f);
            for (int i = 0; i < sectorSize_ / 4; ++i)
                fat_.append(u32(s + 4 * i));
        }
    }

    // The bytes of a chain of sectors (regular or, with the mini table, mini sectors).
    QByteArray chain(quint32 start, const QVector<quint32>& table, bool mini = false) const {
        QByteArray data;
        const int size = mini ? kMiniSectorSize : sectorSize_;
        // Every link indexes the table, so an out-of-range link fails. The step count fails a
        // chain longer than the table, which can only happen when the chain loops.
        for (quint32 n = start, steps = 0; n != kEndOfChain; n = table[n], ++steps) {
            if (n >= static_cast<quint32>(table.size()) || steps > table.size())
                fail();
            if (mini) {
                // Mini sectors are 64-byte slices of miniStream_, so a mini sector past its end is
                // damage.
                if ((static_cast<qint64>(n) + 1) * size > miniStream_.size())
                    fail();
                data.append(miniStream_.constData() + static_cast<qint64>(n) * size, size);
            } else {
                data.append(sector(n), size);
            }
        }
        return data;
    }

    // Streams smaller than the mini cutoff are read from the mini stream, larger ones from regular
    // sectors. The chain's whole sectors are cut back to the stated size.
    QByteArray streamData(quint32 start, quint32 size) const {
        if (size > kMaxWorkbookBytes)
            fail();
        const QByteArray data =
            size < miniCutoff_ ? chain(start, miniFat_, true) : chain(start, fat_);
        if (data.size() < static_cast<qint64>(size))
            fail();
        return data.left(size);
    }

    QByteArray bytes_;
    QString path_;
    int sectorSize_ = 512;
    static constexpr int kMiniSectorSize = 64;
    quint32 miniCutoff_ = 4096;
    QVector<quint32> fat_;
    QVector<quint32> miniFat_;
    QByteArray directory_;
    QByteArray miniStream_;
};

// ---- BIFF8 records ----

namespace record {
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kString = 0x0207;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kBof = 0x0809;
} // namespace record

// One raw record: its type word and its data without the 4-byte header.
struct Record {
    quint16 type = 0;
    QByteArray data;
};

// The records of the workbook stream from an offset, each with the data of the
// CONTINUE records after it kept apart (a text that goes on there starts again with its
// own flags byte).
class RecordReader {
public:
    // Keeps a reference to the stream, which must outlive the reader.
    RecordReader(const QByteArray& stream, qint64 offset, const QString& path)
        : stream_(stream)
        , position_(offset)
        , path_(path) {
        if (offset < 0 || offset > stream.size())
            throw ImportFileError(damagedText(path));
    }

    // Fewer than 4 bytes left cannot hold a record header, so they end the stream.
    bool atEnd() const { return position_ + 4 > stream_.size(); }

    // The next record and its continuations.
    QVector<Record> next() {
        QVector<Record> pieces{take()};
        // Any CONTINUE records right after a record are collected with it as further pieces.
        while (!atEnd() && u16(stream_.constData() + position_) == record::kContinue)
            pieces.append(take());
        return pieces;
    }

private:
    Record take() {
        const char* p = stream_.constData() + position_;
        const quint16 length = u16(p + 2);
        // The record's stated length must fit in what is left of the stream.
        if (position_ + 4 + length > stream_.size())
            throw ImportFileError(damagedText(path_));
        Record r{u16(p), QByteArray(p + 4, length)};
        position_ += 4 + length;
        return r;
    }

    const QByteArray& stream_;
    qint64 position_;
    QString path_;
};

// Reads across a record and its continuations: numbers as if the pieces were one,
// characters of a text with the flags byte at the start of each new piece.
class PieceCursor {
public:
    // The offset is into the first piece. The pieces vector is held by reference and must outlive
    // the cursor.
    PieceCursor(const QVector<Record>& pieces, qsizetype offset, const QString& path)
        : pieces_(pieces)
        , offset_(offset)
        , path_(path) {}

    // Moves past exhausted pieces before reading, so a number split across a piece boundary reads
    // as if contiguous. Running past the last piece throws.
    quint8 byte() {
        advance();
        return static_cast<quint8>(pieces_[piece_].data[offset_++]);
    }
    quint16 word() { return static_cast<quint16>(byte() | (byte() << 8)); }
    quint32 dword() { return word() | (static_cast<quint32>(word()) << 16); }
    void skip(qint64 count) {
        while (count-- > 0)
            byte();
    }

    // A text of BIFF8 (XLUnicodeString): count, flags, [runs], [phonetic size], the
    // characters (one or two bytes each), then the runs and phonetic data, skipped.
    QString unicodeString(bool longCount = true) {
        // Flag bit 0x01 selects two-byte characters, 0x08 a run count and 0x04 a phonetic size.
        // For example, count 3 with flags 0 reads three one-byte characters and skips nothing
        // after.
        const int count = longCount ? word() : byte();
        quint8 flags = byte();
        const int runs = (flags & 0x08) ? word() : 0;
        const quint32 phonetic = (flags & 0x04) ? dword() : 0;
        QString text;
        text.reserve(count);
        for (int i = 0; i < count; ++i) {
            // The boundary is checked only between characters. A continuation piece opens with a
            // new flags byte, which may switch the character width mid-text.
            if (offset_ >= pieces_[piece_].data.size()) {
                nextPiece();
                flags = byte(); // a text that goes on in a continuation says its width again
            }
            text.append(QChar((flags & 0x01) ? word() : byte()));
        }
        // Each formatting run is 4 bytes; the phonetic block is its stated size in bytes.
        skip(4LL * runs + phonetic);
        return text;
    }

private:
    void advance() {
        while (offset_ >= pieces_[piece_].data.size())
            nextPiece();
    }
    void nextPiece() {
        if (++piece_ >= pieces_.size())
            throw ImportFileError(damagedText(path_));
        offset_ = 0;
    }

    const QVector<Record>& pieces_;
    qsizetype piece_ = 0;
    qsizetype offset_ = 0;
    QString path_;
};

// What the global records say about the workbook.
struct Workbook {
    QStringList sharedStrings;
    QHash<int, QString> formatCodes; // number format codes by their number
    // Appended in XF record order, so the index is the XF number that cell records give.
    QVector<int> cellFormats;        // the number format of each cell format (XF)
    bool date1904 = false;
    // Stays -1 until a qualifying sheet entry is seen. read() treats -1 as damage.
    qint64 firstSheet = -1; // offset of the first worksheet's BOF record
};

// One cell of the sheet: its text, or no value (a formula saved without its result).
struct SheetCell {
    QString text;
    // When set, text holds what the spreadsheet showed (an error code) or is empty.
    bool missing = false;
};

QString errorText(quint8 code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    // Any unrecognised code is shown as #N/A.
    default:
        return QStringLiteral("#N/A");
    }
}

// Bit 1 set means a signed 30-bit integer in the upper bits; clear means those bits are the top 30
// bits of a double whose low 34 bits are zero. Bit 0 divides by 100. For example, rk 402 has bit 1
// set and gives 402 >> 2 = 100; rk 403 gives 100 / 100 = 1.
double rkValue(quint32 rk) {
    double value = 0;
    if (rk & 0x02) {
        value = static_cast<qint32>(rk) >> 2;
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

class BiffReader {
public:
    BiffReader(const QByteArray& stream, const QString& path)
        : stream_(stream)
        , path_(path) {}

    // The globals must be read first, because the sheet's cells need the shared strings, formats
    // and date mode, and the sheet's offset comes from them.
    ImportTable read() {
        readGlobals();
        if (workbook_.firstSheet < 0)
            throw ImportFileError(damagedText(path_));
        readSheet();
        return table();
    }

private:
    [[noreturn]] void fail() const { throw ImportFileError(damagedText(path_)); }

    void need(const Record& r, int bytes) const {
        if (r.data.size() < bytes)
            fail();
    }

    // A stream that does not open with a BOF record of version 0x0600 is reported as an older
    // format, not as damage.
    void checkBof(const Record& bof) const {
        need(bof, 4);
        if (bof.type != record::kBof || u16(bof.data.constData()) != 0x0600)
            throw ImportFileError(oldFormatText(path_));
    }

    void readGlobals() {
        RecordReader reader(stream_, 0, path_);
        if (reader.atEnd())
            fail();
        // Any readable stream reaching this point has at least 4 bytes, so next() always yields a
        // first record.
        checkBof(reader.next().first());
        while (!reader.atEnd()) {
            const QVector<Record> pieces = reader.next();
            const Record& r = pieces.first();
            if (r.type == record::kEof)
                return;
            readGlobal(pieces);
        }
        fail(); // the globals never ended
    }

    void readGlobal(const QVector<Record>& pieces) {
        const Record& r = pieces.first();
        const char* d = r.data.constData();
        switch (r.type) {
        case record::kFilePass:
            throw ImportFileError(QStringLiteral("Skoroszyt \"%1\" jest chroniony hasłem.")
                                      .arg(ImportFileName(path_)));
        case record::kDateMode:
            need(r, 2);
            workbook_.date1904 = u16(d) == 1;
            break;
        case record::kBoundSheet:
            need(r, 6);
            // Only the first entry whose byte 5 is zero is kept; its first dword is the BOF offset
            // within the stream.
            if (workbook_.firstSheet < 0 && static_cast<quint8>(d[5]) == 0)
                workbook_.firstSheet = u32(d);
            break;
        case record::kFormat: {
            // Five bytes cover the format number, the 16-bit character count and the flags byte,
            // which the text read starts at offset 2.
            need(r, 5);
            PieceCursor cursor(pieces, 2, path_);
            workbook_.formatCodes.insert(u16(d), cursor.unicodeString());
            break;
        }
        case record::kXf:
            need(r, 4);
            workbook_.cellFormats.append(u16(d + 2));
            break;
        case record::kSst:
            readSharedStrings(pieces);
            break;
        default:
            break;
        }
    }

    void readSharedStrings(const QVector<Record>& pieces) {
        need(pieces.first(), 8);
        // The count of strings stored follows the total count at offset 4. Each string may
        // continue into CONTINUE pieces, which the cursor follows.
        const quint32 count = u32(pieces.first().data.constData() + 4);
        if (count > static_cast<quint32>(ImportTable::kMaxCells))
            throw ImportFileError(QStringLiteral("Plik jest zbyt duży, aby go zaimportować."));
        PieceCursor cursor(pieces, 8, path_);
        workbook_.sharedStrings.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            workbook_.sharedStrings.append(cursor.unicodeString());
    }

    void readSheet() {
        RecordReader reader(stream_, workbook_.firstSheet, path_);
        if (reader.atEnd())
            fail();
        checkBof(reader.next().first());
        // Records inside a nested BOF...EOF are skipped. For example, BOF raises nested to 1, its
        // EOF drops it back to 0, and only the following EOF, seen at 0, ends the sheet.
        int nested = 0; // an embedded chart brings its own BOF ... EOF
        while (!reader.atEnd()) {
            const QVector<Record> pieces = reader.next();
            const quint16 type = pieces.first().type;
            if (type == record::kBof) {
                ++nested;
            } else if (type == record::kEof) {
                if (nested-- == 0)
                    return;
            } else if (nested == 0) {
                readCell(pieces);
            }
        }
        fail(); // the sheet never ended
    }

    void readCell(const QVector<Record>& pieces) {
        const Record& r = pieces.first();
        const char* d = r.data.constData();
        switch (r.type) {
        case record::kNumber:
            need(r, 14);
            setNumber(u16(d), u16(d + 2), u16(d + 4), f64(d + 6));
            break;
        case record::kRk:
            need(r, 10);
            setNumber(u16(d), u16(d + 2), u16(d + 4), rkValue(u32(d + 6)));
            break;
        case record::kMulRk: {
            need(r, 6);
            const int first = u16(d + 2);
            // After row and first column come 6-byte pairs of XF and RK, then a 2-byte last
            // column. So 24 bytes of data give (24 - 6) / 6 = 3 cells in consecutive columns.
            const int count = (r.data.size() - 6) / 6;
            for (int i = 0; i < count; ++i)
                setNumber(u16(d), first + i, u16(d + 4 + 6 * i), rkValue(u32(d + 6 + 6 * i)));
            break;
        }
        case record::kLabelSst: {
            need(r, 10);
            const quint32 index = u32(d + 6);
            // An index past the shared strings read is damage rather than an empty cell.
            if (index >= static_cast<quint32>(workbook_.sharedStrings.size()))
                fail();
            setText(u16(d), u16(d + 2), workbook_.sharedStrings[index]);
            break;
        }
        case record::kLabel: {
            need(r, 9);
            PieceCursor cursor(pieces, 6, path_);
            setText(u16(d), u16(d + 2), cursor.unicodeString());
            break;
        }
        case record::kBoolErr:
            need(r, 8);
            // Byte 7 non-zero marks byte 6 as an error code; otherwise byte 6 is the Boolean.
            if (d[7])
                setMissing(u16(d), u16(d + 2), errorText(static_cast<quint8>(d[6])));
            else
                setText(u16(d), u16(d + 2), SpreadsheetBooleanText(d[6] != 0));
            break;
        case record::kFormula:
            readFormula(r);
            break;
        case record::kString:
            readFormulaText(pieces);
            break;
        default:
            break;
        }
    }

    // A formula's result: a number, a Boolean, an error, an empty text, or a text that
    // the next STRING record holds.
    void readFormula(const Record& r) {
        need(r, 20);
        const char* d = r.data.constData();
        const int row = u16(d);
        const int column = u16(d + 2);
        // Clears any earlier formula still waiting, so a STRING record only ever fills the formula
        // right before it.
        finishPendingText();
        // When the last two of the eight result bytes are not 0xFFFF, all eight are a double;
        // otherwise byte 6 says which other kind of result it is.
        if (u16(d + 12) != 0xFFFF) {
            setNumber(row, column, u16(d + 4), f64(d + 6));
            return;
        }
        switch (static_cast<quint8>(d[6])) {
        case 0:
            pendingText_ = {row, column};
            // If no STRING record follows, the cell stays missing with no shown text.
            setMissing(row, column, QString()); // until the STRING record comes
            break;
        case 1:
            setText(row, column, SpreadsheetBooleanText(d[8] != 0));
            break;
        case 2:
            setMissing(row, column, errorText(static_cast<quint8>(d[8])));
            break;
        // Any other result kind is kept as an empty text.
        default:
            setText(row, column, QString());
            break;
        }
    }

    void readFormulaText(const QVector<Record>& pieces) {
        // A STRING record with no waiting formula is ignored.
        if (pendingText_.first < 0)
            return;
        PieceCursor cursor(pieces, 0, path_);
        setText(pendingText_.first, pendingText_.second, cursor.unicodeString());
        pendingText_ = {-1, -1};
    }

    void finishPendingText() { pendingText_ = {-1, -1}; }

    // The workbook's own code for a format number takes precedence over the built-in one. An XF
    // number outside the list gives a default-constructed format.
    CellNumberFormat formatOf(int xf) const {
        if (xf < 0 || xf >= workbook_.cellFormats.size())
            return {};
        const int id = workbook_.cellFormats[xf];
        const auto code = workbook_.formatCodes.constFind(id);
        return code != workbook_.formatCodes.constEnd() ? CellNumberFormat::fromCode(*code)
                                                        : CellNumberFormat::builtIn(id);
    }

    void setNumber(int row, int column, int xf, double value) {
        setText(row, column, formatOf(xf).text(value, workbook_.date1904));
    }

    // Grows the grid on demand; later records for the same cell overwrite earlier ones. cellCount_
    // also counts the empty cells padded in. For example, writing column 5 of an empty row adds 6
    // to it.
    SheetCell& cell(int row, int column) {
        if (row >= kMaxRows || column >= kMaxColumns)
            fail();
        if (row >= static_cast<int>(rows_.size()))
            rows_.resize(row + 1);
        std::vector<SheetCell>& cells = rows_[row];
        if (column >= static_cast<int>(cells.size())) {
            cellCount_ += column + 1 - static_cast<qsizetype>(cells.size());
            if (cellCount_ > ImportTable::kMaxCells)
                throw ImportFileError(QStringLiteral("Plik jest zbyt duży, aby go zaimportować."));
            cells.resize(column + 1);
        }
        return cells[column];
    }

    void setText(int row, int column, const QString& text) {
        SheetCell& c = cell(row, column);
        c = {text, false};
    }

    void setMissing(int row, int column, const QString& shown) {
        SheetCell& c = cell(row, column);
        c = {shown, true};
    }

    // The cells row by row; rows the sheet leaves out stay as empty rows, so that every
    // row keeps its number.
    ImportTable table() const {
        ImportTable table;
        for (const std::vector<SheetCell>& cells : rows_) {
            table.beginRow();
            for (const SheetCell& c : cells) {
                if (c.missing)
                    table.appendMissingCell(c.text);
                else
                    table.appendCell(c.text);
            }
            if (cells.empty())
                table.appendCell(QStringView());
            table.endRow();
        }
        return table;
    }

    const QByteArray& stream_;
    QString path_;
    Workbook workbook_;
    std::vector<std::vector<SheetCell>> rows_;
    qsizetype cellCount_ = 0;
    // Row and column of the formula waiting for its STRING record; -1 means none.
    QPair<int, int> pendingText_{-1, -1};
};

} // namespace

// A compound file with a "Book" stream but no "Workbook" stream is reported as the older format
// rather than as damage.
ImportTable ReadXlsWorkbook(const QByteArray& bytes, const QString& name) {
    const CompoundFile compound(bytes, name);
    const QByteArray workbook = compound.stream(QStringLiteral("Workbook"));
    if (workbook.isNull()) {
        if (!compound.stream(QStringLiteral("Book")).isNull())
            throw ImportFileError(oldFormatText(name));
        throw ImportFileError(damagedText(name));
    }
    return BiffReader(workbook, name).read();
}

ImportTable XlsImportReader::read(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportFileError(
            QStringLiteral("Nie można otworzyć pliku \"%1\".").arg(ImportFileName(path)));
    // The size is checked before the whole file is read into memory.
    if (file.size() > kMaxWorkbookBytes)
        throw ImportFileError(QStringLiteral("Plik jest zbyt duży, aby go zaimportować."));
    return ReadXlsWorkbook(file.readAll(), path);
}

} // namespace kw
