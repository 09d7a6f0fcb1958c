/*
 * Reads the cells of a workbook's active sheet from a zip archive, on disk or in memory, and hands
 * them to a callback one row at a time. The constructors open the archive and learn the sheet
 * names, their parts and the active tab; reading the sheet then loads the shared texts first,
 * because cells refer to them by number, and streams the sheet's XML after that. Archive entries
 * that get parsed go through a device which unpacks as the XML parser asks and stops at the size
 * limit, so a large sheet is not unpacked as a whole. Problems surface as XlsxError with a message
 * for the user, and rows delivered before a failure stay delivered. Progress and the extent of the
 * data are kept in the reader's shared state and can be queried during and after the read.
 */
#include "services/xlsx_reader.h"

#include "core/app/outside_text.h"
#include "core/app/text_cut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <zip.h>

namespace pos {

namespace {

// Compared as an ending because the transitional and the strict form of the format use different
// namespace addresses that both end in this word.
const QString RELS_NS_SUFFIX = QStringLiteral("relationships");

// The longest cell text a workbook may hold (Excel's own limit). Longer texts are kept only so far that
// the importer still sees them as too long, so no text of the file is ever held whole.
constexpr qsizetype MAX_CELL_CHARS = 32767;
// One character of a text can take up to 10 bytes of XML ("&#x10FFFF;"); a run of bytes between two
// tags longer than this holds more than MAX_CELL_CHARS characters whatever it is.
constexpr qint64 MAX_TEXT_RUN_BYTES = (MAX_CELL_CHARS + 1) * 10;
// UTF-16 units kept of a text: "_xHHHH_" escapes take 7 units per character.
constexpr qsizetype MAX_KEPT_UNITS = (MAX_CELL_CHARS + 1) * 7;
// Memory that the shared texts and the texts of one row may take.
constexpr qint64 SHARED_STRINGS_BUDGET = qint64(96) << 20;
// Charged per row in read_sheet, where a text of the full kept length (229376 units) costs 458784
// bytes, so the 74th such cell in one row is refused.
constexpr qint64 ROW_TEXT_BUDGET = qint64(32) << 20;

// Appends up to the kept length; what lies beyond is dropped (the text is too long for a cell anyway).
void append_capped(QString& to, QStringView more)
{
    // The cap applies to the sum of all pieces of one text: with 229370 units held, a further
    // piece of 10 gives only its first 6.
    if (to.size() >= MAX_KEPT_UNITS) return;
    to += more.left(MAX_KEPT_UNITS - to.size());
}

// Estimate of 2 bytes per UTF-16 unit plus a flat 32 for the string itself. The flat part makes
// empty texts count too: 3145728 of them fill the shared text budget, and the next one is refused.
qint64 text_cost(const QString& s)
{
    return 32 + 2 * qint64(s.size());
}

// The name can come from the workbook's own relationships, so it passes through isolated() before
// it enters a message.
QString part_label(const QString& part)
{
    return QStringLiteral("\"") + isolated(part) + QStringLiteral("\"");
}

// The detail is a clause in the middle of the message: it needs no capital and no full stop, since
// the text added here begins with one.
[[noreturn]] void fail_damaged(const QString& detail)
{
    throw XlsxError(QStringLiteral("The workbook is damaged and cannot be read: ") + detail
        + QStringLiteral(". Open it in the spreadsheet program, save it again and import that file."));
}

// One archive entry as a sequential device, unpacked as it is read. Reading past the size limit or a
// damaged entry stops the device; error() then says why (QXmlStreamReader sees a premature end).
class ZipEntryDevice : public QIODevice {
public:
    // Does not throw: on failure the device stays closed and failure() holds the message, so the
    // creator has to look at it before reading, as open_part does.
    ZipEntryDevice(zip_t* archive, zip_int64_t index, QString name, qint64 limit)
        : name_(std::move(name))
        , limit_(limit)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        // The size is optional in the archive's data. When it is absent size_ stays 0, the early
        // check below passes, and only the bytes counted in readData limit the entry.
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            size_ = qint64(st.size);
            size_known_ = true;
        }
        if (size_ > limit_) {
            error_ = too_large();
            return;
        }
        file_ = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!file_) {
            error_ = damaged(QString::fromUtf8(zip_error_strerror(zip_get_error(archive))));
            return;
        }
        // Unbuffered because the XML reader keeps a buffer of its own; a second one here would
        // only copy the data once more.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~ZipEntryDevice() override
    {
        if (file_) zip_fclose(file_);
    }

    bool isSequential() const override { return true; }
    qint64 unpacked_size() const { return size_; }
    qint64 bytes_read() const { return read_; }
    const QString& failure() const { return error_; }

protected:
    // Returns -1 on failure, with the reason in error_, and 0 only at the true end of the entry.
    // Once error_ is set every further read fails as well.
    qint64 readData(char* data, qint64 max) override
    {
        if (!file_ || !error_.isEmpty()) return -1;
        // Loops because a whole chunk can lie inside a dropped run. Returning its 0 kept bytes
        // would look like the end of the entry and cut the document short.
        for (;;) {
            const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(max));
            if (n < 0) {
                error_ = damaged(QString::fromUtf8(zip_error_strerror(zip_file_get_error(file_))));
                return -1;
            }
            // Counts what was unpacked, before long runs are cut, so the limit and the progress
            // figures refer to the entry itself and not to the part the parser gets to see.
            read_ += n;
            if (read_ > limit_) {
                error_ = too_large();
                return -1;
            }
            // Measured, not declared: a part that claims a few bytes can unpack to gigabytes.
            if (size_known_ && read_ > size_) {
                error_
                    = damaged(QStringLiteral("it unpacks to more than the %1 bytes it declares").arg(size_));
                return -1;
            }
            if (n == 0) return 0;
            const qint64 kept = cut_long_runs(data, n);
            if (kept > 0) return kept;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

    // Drops the bytes of a run between two tags past MAX_TEXT_RUN_BYTES, so that the XML reader never
    // holds one text node longer than that; the text it does get is still too long for a cell. The cut
    // falls before an ASCII byte outside an entity, so what is kept stays well-formed.
    qint64 cut_long_runs(char* data, qint64 n)
    {
        // Compacts the buffer in place: out never passes i, so no byte is overwritten before it
        // was looked at. The state is held in fields because a run can span several reads.
        qint64 out = 0;
        for (qint64 i = 0; i < n; ++i) {
            const char c = data[i];
            if (c == '<') {
                // Each '<' starts a new count and ends any dropping, so the tag after an overlong
                // text reaches the parser again. With a limit of 327680 bytes, normal cell texts
                // never come near the cut.
                run_ = 0;
                dropping_ = false;
                in_entity_ = false;
            } else if (dropping_) {
                continue;
            } else {
                ++run_;
                if (c == '&')
                    in_entity_ = true;
                else if (c == ';')
                    in_entity_ = false;
                if (run_ > MAX_TEXT_RUN_BYTES && !in_entity_ && static_cast<unsigned char>(c) < 0x80) {
                    dropping_ = true;
                    continue;
                }
            }
            data[out++] = c;
        }
        return out;
    }

private:
    QString too_large() const
    {
        // Limits of 1 GiB and more are shown in whole GiB, rounded down; smaller ones are shown in
        // bytes.
        return QStringLiteral("The workbook is too large to import: its part ") + part_label(name_)
            + QStringLiteral(" unpacks to more than %1.")
                  .arg(limit_ >= (qint64(1) << 30) ? QStringLiteral("%1 GiB").arg(limit_ >> 30)
                                                   : QStringLiteral("%1 bytes").arg(limit_));
    }
    QString damaged(const QString& why) const
    {
        return QStringLiteral("The workbook is damaged and cannot be read: its part ") + part_label(name_)
            + QStringLiteral(" is broken (") + why
            + QStringLiteral("). Open it in the spreadsheet program, save it again and import that file.");
    }

    zip_file_t* file_ = nullptr;
    QString name_;
    qint64 limit_;
    qint64 size_ = 0;
    bool size_known_ = false;
    qint64 read_ = 0;
    qint64 run_ = 0; // bytes since the last '<'
    bool dropping_ = false;
    bool in_entity_ = false;
    QString error_;
};

// Excel writes characters XML cannot hold as _xHHHH_.
QString unescape_ooxml(QString s)
{
    // Most texts hold no escape and are returned as they came, without building a second string.
    if (!s.contains(QLatin1String("_x"))) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape is exactly 7 units, so i + 6 must still be inside the text. "_x000D_" becomes
        // a carriage return; a sequence whose four middle characters are no hex number is copied
        // unchanged.
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                // Skips the rest of the escape, so its result is not looked at again:
                // "_x005F_x000D_" gives the literal text "_x000D_", since the first escape yields
                // "_" and "x000D_" is copied.
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// "AB12" -> column 28, row 12; false when it is no cell reference. Values past the limits are clamped
// to limit + 1 so the caller can refuse them.
bool parse_cell_ref(QStringView ref, int max_col, int max_row, int& col, int& row)
{
    qsizetype i = 0;
    col = 0;
    while (i < ref.size()) {
        const char16_t c = ref[i].unicode();
        int v;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            v = c - u'a' + 1;
        else
            break;
        // Base 26 with A as 1. With max_col 16384, "XFE" goes 24, 630, 16385, which is limit + 1.
        // Clamping at every letter keeps a very long reference from overflowing the int.
        col = std::min(col * 26 + v, max_col + 1);
        ++i;
    }
    // Letters alone or digits alone are no reference. The digit loop below also refuses "A1:B2"
    // and "$A$1", and the final test refuses row 0. The outputs may have been written even when
    // the result is false.
    if (i == 0 || i == ref.size()) return false;
    row = 0;
    for (; i < ref.size(); ++i) {
        const char16_t c = ref[i].unicode();
        if (c < u'0' || c > u'9') return false;
        row = std::min(row * 10 + (c - u'0'), max_row + 1);
    }
    return row > 0;
}

// Accepts plain digits only: empty text, signs, spaces and zero give false. A number past the
// limit still gives true with out at limit + 1, so the caller can tell "too large" from "not a
// number".
bool parse_positive(QStringView text, int limit, int& out)
{
    if (text.isEmpty()) return false;
    int v = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < u'0' || c > u'9') return false;
        v = std::min(v * 10 + (c - u'0'), limit + 1);
    }
    out = v;
    return v > 0;
}

// The type is a long address of which the callers compare only the ending, such as "/worksheet" or
// "/sharedStrings".
struct Relationship {
    QString type;
    QString target; // resolved part name inside the archive
};

} // namespace

namespace {

// Parses a stored number; `long_digits` receives the digits of a whole number written with more digits than
// a double holds exactly (empty otherwise: the value's own text is then the same).
bool parse_number(QStringView text, double& value, QString& long_digits)
{
    text = text.trimmed();
    // The length limit keeps the copy within buf, which has no other bounds check.
    if (text.isEmpty() || text.size() > 400) return false;
    char buf[404];
    qsizetype n = 0;
    bool integer_literal = true;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        // from_chars works on plain char, so the text is narrowed here; a non-ASCII character
        // cannot belong to a stored number.
        if (c > 127) return false;
        if (!((c >= u'0' && c <= u'9') || ((c == u'-' || c == u'+') && n == 0))) integer_literal = false;
        buf[n++] = char(c);
    }
    const char* begin = buf;
    // from_chars does not accept a leading plus sign. It ignores the locale, so the decimal
    // separator is a point on every machine.
    if (*begin == '+') ++begin;
    const auto [end, ec] = std::from_chars(begin, buf + n, value);
    // The whole text must be used up: "12 kg" and "1,5" are no numbers. from_chars also reads
    // "inf" and "nan", which the isfinite test turns away.
    if (ec != std::errc() || end != buf + n || !std::isfinite(value)) return false;
    long_digits.clear();
    // From 1e15 on a double may no longer give back the digits as written: "12345678901234567" is
    // stored as 12345678901234568. "1e20" is not a plain run of digits and leaves long_digits
    // empty.
    if (integer_literal && std::fabs(value) >= 1e15) {
        const bool negative = *begin == '-';
        const char* d = begin + (negative ? 1 : 0);
        // Drops leading zeros but keeps at least one digit.
        while (*d == '0' && d + 1 < buf + n)
            ++d;
        long_digits = QString::fromLatin1(d, buf + n - d);
        if (negative) long_digits.prepend(u'-');
    }
    return true;
}

} // namespace

// On success digits holds the long number's own digits, or else the text number_text() makes of
// the value. On failure digits is left untouched, while value may already have been written.
bool xlsx_number_text(QStringView text, double& value, QString& digits)
{
    if (!parse_number(text, value, digits)) return false;
    if (digits.isEmpty()) digits = number_text(value);
    return true;
}

// State behind the public class. It owns the archive, and the entry devices are locals of its
// methods, so they are closed before the archive goes.
struct XlsxReader::Impl {
    XlsxLimits limits;
    QByteArray bytes; // the archive when read from memory
    zip_t* archive = nullptr;
    QString file_label;
    // These three lists run in parallel, one entry per sheet in workbook order, and active indexes
    // all of them. Whatever adds to one must add to the others.
    QStringList sheet_names;
    QStringList sheet_parts; // resolved part name per sheet; empty when it points nowhere
    QStringList sheet_types;
    int active = 0;
    QString shared_strings_part;
    std::vector<QString> shared_strings;
    // Set while read_sheet runs, so that progress can be asked for from inside the row callback;
    // it points to a local of that method and is not owned.
    const ZipEntryDevice* sheet_device = nullptr;
    qint64 sheet_total = 0;
    qint64 sheet_read = 0;
    int last_row = 0;
    int last_column = 0;

    // Runs before the members are destroyed, which matters for an archive read from memory: libzip
    // still refers to the buffer in bytes. Discarding suits an archive opened read-only, as there
    // is nothing to write back.
    ~Impl()
    {
        if (archive) zip_discard(archive);
    }

    // Takes over src. On success the archive owns it and frees it with itself; on failure libzip
    // leaves it with the caller, so it is freed here before the throw.
    void open_archive(zip_source_t* src, zip_error_t* err)
    {
        archive = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, err);
        if (!archive) {
            zip_source_free(src);
            throw XlsxError(file_label
                + QStringLiteral(
                    " is not an Excel workbook (.xlsx): it may be another kind of file, or damaged "
                    "or incomplete. Save it from the spreadsheet program as an Excel workbook and "
                    "import that file."));
        }
    }

    // Gives a negative index when there is no such entry. Case is ignored, so a relationship to
    // "xl/SharedStrings.xml" finds "xl/sharedStrings.xml".
    zip_int64_t locate(const QString& part) const
    {
        return zip_name_locate(archive, part.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    }

    // Null means the part is not in the archive, and each caller decides whether that matters. A
    // part that is there but cannot be opened, or declares too large a size, throws.
    std::unique_ptr<ZipEntryDevice> open_part(const QString& part) const
    {
        const zip_int64_t index = locate(part);
        if (index < 0) return nullptr;
        auto dev = std::make_unique<ZipEntryDevice>(archive, index, part, limits.max_part_bytes);
        if (!dev->failure().isEmpty()) throw XlsxError(dev->failure());
        return dev;
    }

    [[noreturn]] void xml_failure(
        const QXmlStreamReader& xml, const ZipEntryDevice& dev, const QString& part) const
    {
        // The device's own reason goes first: when it stops, the parser only notices a premature
        // end, which would hide that the part was too large or broken.
        if (!dev.failure().isEmpty()) throw XlsxError(dev.failure());
        fail_damaged(QStringLiteral("its part ") + part_label(part)
            + QStringLiteral(" is not well-formed XML (") + xml.errorString()
            + QStringLiteral(", line %1)").arg(xml.lineNumber()));
    }

    // To be called after every parse loop: atEnd() is also true after an error, so the loop's end
    // alone does not show that the document was complete.
    void check(const QXmlStreamReader& xml, const ZipEntryDevice& dev, const QString& part) const
    {
        if (xml.hasError()) xml_failure(xml, dev, part);
    }

    // Turns a relationship target into an entry name without a leading slash. From
    // "xl/workbook.xml", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
    // "/xl/styles.xml" gives "xl/styles.xml".
    static QString resolve(const QString& source_part, const QString& target)
    {
        if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
        const QString base = QFileInfo(source_part).path();
        QString joined = base == QLatin1String(".") ? target : base + u'/' + target;
        joined = QDir::cleanPath(joined);
        // What still climbs above the archive's root is brought back to it: "../../a.xml" seen
        // from "xl/workbook.xml" is cleaned to "../a.xml" and ends as "a.xml".
        while (joined.startsWith(QLatin1String("../")))
            joined = joined.mid(3);
        return joined;
    }

    // The relationships lie in a "_rels" folder beside the part: "xl/workbook.xml" has them in
    // "xl/_rels/workbook.xml.rels".
    static QString rels_part_of(const QString& part)
    {
        const QFileInfo info(part);
        const QString dir = info.path() == QLatin1String(".") ? QString() : info.path() + u'/';
        return dir + QStringLiteral("_rels/") + info.fileName() + QStringLiteral(".rels");
    }

    // Relationship id -> type and target of a part's relationships; empty when it has none.
    QHash<QString, Relationship> read_rels(const QString& source_part) const
    {
        QHash<QString, Relationship> rels;
        const QString part = rels_part_of(source_part);
        auto dev = open_part(part);
        if (!dev) return rels;
        QXmlStreamReader xml(dev.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship") continue;
            const auto a = xml.attributes();
            // External targets are addresses outside the archive, so they must not be resolved to
            // an entry name.
            if (a.value(QLatin1String("TargetMode")) == u"External") continue;
            rels.insert(a.value(QLatin1String("Id")).toString(),
                { a.value(QLatin1String("Type")).toString(),
                    resolve(source_part, a.value(QLatin1String("Target")).toString()) });
        }
        check(xml, *dev, part);
        return rels;
    }

    // Fills the sheet lists, the active index and the shared texts' part name. The constructors
    // call it once; it appends to the lists, so it expects them empty.
    void read_structure()
    {
        QString workbook_part;
        for (const Relationship& r : read_rels(QString()))
            if (r.type.endsWith(QLatin1String("/officeDocument"))) workbook_part = r.target;
        // Falls back to the usual name when the relationships name no workbook, or one that the
        // archive does not hold.
        if (workbook_part.isEmpty() || locate(workbook_part) < 0)
            workbook_part = QStringLiteral("xl/workbook.xml");
        auto dev = open_part(workbook_part);
        if (!dev)
            throw XlsxError(file_label
                + QStringLiteral(
                    " is not an Excel workbook (.xlsx): the archive holds no workbook. Save it from "
                    "the spreadsheet program as an Excel workbook and import that file."));

        // Ids are collected in sheet order and resolved after the workbook part has been parsed
        // and checked.
        QStringList rel_ids;
        bool have_view = false;
        QXmlStreamReader xml(dev.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const QStringView name = xml.name();
            // Only the first view counts, as a workbook can have several windows. The tab is
            // counted from 0, so "2" is the third sheet; a missing, negative or unreadable number
            // selects the first.
            if (name == u"workbookView" && !have_view) {
                have_view = true;
                bool ok = false;
                const int tab = xml.attributes().value(QLatin1String("activeTab")).toInt(&ok);
                active = ok && tab >= 0 ? tab : 0;
            } else if (name == u"sheet") {
                const auto attrs = xml.attributes();
                QString id;
                // The sheet's plain name and sheetId attributes must not be taken for the
                // relationship id, so the local name has to be "id" and it has to carry a prefix
                // or the relationships namespace.
                for (const auto& a : attrs)
                    if (a.name() == u"id"
                        && (!a.prefix().isEmpty() || a.namespaceUri().endsWith(RELS_NS_SUFFIX)))
                        id = a.value().toString();
                sheet_names << attrs.value(QLatin1String("name")).toString();
                rel_ids << id;
            }
        }
        check(xml, *dev, workbook_part);
        if (sheet_names.isEmpty())
            throw XlsxError(QStringLiteral("The workbook has no sheets: there is nothing to import."));
        // Guarantees a valid index for everything that follows; the list is known not to be empty
        // here.
        if (active >= sheet_names.size()) active = 0;

        const auto rels = read_rels(workbook_part);
        // An unknown id still adds empty entries, which keeps the lists aligned. It becomes an
        // error only if that sheet is the one to be read.
        for (const QString& id : rel_ids) {
            const auto it = rels.constFind(id);
            sheet_parts << (it == rels.cend() ? QString() : it->target);
            sheet_types << (it == rels.cend() ? QString() : it->type);
        }
        for (const Relationship& r : rels)
            if (r.type.endsWith(QLatin1String("/sharedStrings"))) shared_strings_part = r.target;
    }

    // Text of the runs below the current <si> or <is>, phonetic guides left out.
    static QString read_rich_text(QXmlStreamReader& xml)
    {
        QString text;
        // Counts open wrappers such as <r>. <t> and <rPh> are read together with their end tags
        // and do not count. In <si><r><t>A</t></r><r><t>B</t></r></si> the depth goes 1, 0, 1, 0,
        // and the next end tag is </si>, with "AB" collected.
        int depth = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"rPh") {
                    xml.skipCurrentElement();
                } else if (xml.name() == u"t") {
                    append_capped(text, xml.readElementText(QXmlStreamReader::IncludeChildElements));
                } else {
                    ++depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == 0) break;
                --depth;
            }
        }
        return unescape_ooxml(std::move(text));
    }

    // A workbook without shared texts is fine: the list stays empty, and only a cell that refers
    // to it fails later, in read_cell.
    void load_shared_strings()
    {
        if (shared_strings_part.isEmpty()) return;
        auto dev = open_part(shared_strings_part);
        if (!dev) return;
        QXmlStreamReader xml(dev.get());
        qint64 cost = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
                // Empty texts are stored too, because cells refer to a text by its position.
                shared_strings.push_back(read_rich_text(xml));
                cost += text_cost(shared_strings.back());
                if (cost > SHARED_STRINGS_BUDGET)
                    throw XlsxError(QStringLiteral("The workbook is too large to import: its texts take more "
                                                   "than %1 MB.")
                                        .arg(SHARED_STRINGS_BUDGET >> 20));
            }
        }
        check(xml, *dev, shared_strings_part);
    }

    // The row passed to on_row is reused for the next one, so the callback must copy what it wants
    // to keep. Rows without stored cells are not reported, so row numbers can jump.
    void read_sheet(const std::function<void(const SheetRow&)>& on_row)
    {
        const QString& name = sheet_names[active];
        const QString& part = sheet_parts[active];
        // Tested before the type, which is empty as well for an unresolved sheet; the other order
        // would report a damaged file as a chart.
        if (part.isEmpty() || locate(part) < 0)
            fail_damaged(QStringLiteral("its sheet \"") + isolated(name)
                + QStringLiteral("\" is missing from the file"));
        if (!sheet_types[active].endsWith(QLatin1String("/worksheet")))
            throw XlsxError(QStringLiteral("The selected sheet \"") + isolated(name)
                + QStringLiteral(
                    "\" holds no table of cells (it may be a chart). Select the sheet with the data, "
                    "save the workbook and import it again."));
        load_shared_strings();

        // Not tested for null, as the part was located above.
        auto dev = open_part(part);
        sheet_device = dev.get();
        sheet_total = dev->unpacked_size();
        QXmlStreamReader xml(dev.get());
        SheetRow row;
        bool row_open = false;
        bool in_data = false;
        int prev_row = 0;
        int prev_col = 0;
        QString value;
        qint64 row_text = 0; // memory the texts of the row take
        last_row = last_column = 0;

        auto refuse_size = [&](const QString& where) {
            throw XlsxError(QStringLiteral("The sheet \"") + isolated(name)
                + QStringLiteral("\" is larger than a workbook may be (%1 rows × %2 columns): ")
                      .arg(QLocale(QLocale::English).toString(limits.max_rows),
                          QLocale(QLocale::English).toString(limits.max_columns))
                + where + QStringLiteral(" lies beyond."));
        };
        // Delivers the open row at most once: row_open is cleared, so the calls at </row>, at the
        // next <row> and after the loop do not repeat it.
        auto flush = [&] {
            if (row_open && !row.cells.empty()) on_row(row);
            row_open = false;
        };

        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (xml.name() == u"row")
                    flush();
                else if (xml.name() == u"sheetData")
                    in_data = false;
                continue;
            }
            if (token != QXmlStreamReader::StartElement) continue;
            // A view into the parser's data, valid only until the next token, so it must not be
            // used once read_cell has moved on. The same holds for the attribute views below.
            const QStringView el = xml.name();
            if (el == u"sheetData") {
                in_data = true;
            } else if (!in_data) {
                continue;
            } else if (el == u"row") {
                // Delivers a row made from cells outside any <row>, which has no end tag to do it.
                flush();
                int r = 0;
                const QStringView ref = xml.attributes().value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    // A row without a number follows the one before it: after row 3 it is row 4.
                    r = prev_row + 1;
                } else if (!parse_positive(ref, limits.max_rows, r)) {
                    fail_damaged(QStringLiteral("a row has the invalid number \"") + ref.toString() + u'"');
                }
                if (r > limits.max_rows) refuse_size(QStringLiteral("row %1").arg(r));
                prev_row = r;
                prev_col = 0;
                row.number = r;
                row.cells.clear();
                row_text = 0;
                row_open = true;
            } else if (el == u"c") {
                if (!row_open) { // a cell outside a row: take it as a row of its own
                    // Further stray cells join this same row, because it stays open until the next
                    // <row> or the end.
                    row.number = ++prev_row;
                    row.cells.clear();
                    row_text = 0;
                    row_open = true;
                    prev_col = 0;
                }
                const auto attrs = xml.attributes();
                const QStringView ref = attrs.value(QLatin1String("r"));
                // A cell without a reference stands right of the one before it: after "C4" it is
                // column 4.
                int col = prev_col + 1;
                if (!ref.isEmpty()) {
                    int r = 0;
                    if (!parse_cell_ref(ref, limits.max_columns, limits.max_rows, col, r))
                        fail_damaged(
                            QStringLiteral("a cell has the invalid reference \"") + ref.toString() + u'"');
                    // The row in the reference is only checked against the limit. The cell is
                    // filed under the enclosing row, so "B7" inside row 5 becomes row 5, column 2.
                    if (r > limits.max_rows) refuse_size(QStringLiteral("cell ") + ref.toString());
                }
                if (col > limits.max_columns)
                    refuse_size(ref.isEmpty() ? QStringLiteral("column %1").arg(col)
                                              : QStringLiteral("cell ") + ref.toString());
                prev_col = col;
                const QStringView type = attrs.value(QLatin1String("t"));
                CellValue cell = read_cell(xml, type, value);
                // Leaves the loop so that a half-read cell is not stored; the check after the loop
                // reports the error.
                if (xml.hasError()) break;
                if (cell.kind != CellValue::Kind::Empty) {
                    // Empty texts are kept as cells but do not extend the used range, so trailing
                    // cells with "" do not enlarge last_row and last_column.
                    if (!(cell.kind == CellValue::Kind::Text && cell.text.isEmpty())) {
                        last_row = std::max(last_row, row.number);
                        last_column = std::max(last_column, col);
                    }
                    // Texts of up to 64 units are not charged; one of 65 costs 162 bytes.
                    if (cell.kind == CellValue::Kind::Text && cell.text.size() > 64) {
                        row_text += text_cost(cell.text);
                        if (row_text > ROW_TEXT_BUDGET)
                            throw XlsxError(QStringLiteral("The workbook is too large to import: row %1 of "
                                                           "the sheet \"")
                                                .arg(row.number)
                                + isolated(name)
                                + QStringLiteral("\" holds more than %1 MB of text.")
                                      .arg(ROW_TEXT_BUDGET >> 20));
                    }
                    row.cells.push_back({ col, std::move(cell) });
                }
            }
            sheet_read = dev->bytes_read();
        }
        // Comes before the last flush, so an open row of a broken document is not delivered.
        check(xml, *dev, part);
        flush();
        sheet_read = dev->bytes_read();
        // Cleared before dev is destroyed on return; sheet_bytes_read() then uses the count saved
        // just above.
        sheet_device = nullptr;
    }

    // Reads the children of the current <c> up to its end and decodes its value. `value` is a reused buffer.
    CellValue read_cell(QXmlStreamReader& xml, QStringView type, QString& value)
    {
        // Copy the type: the attribute's view ends with the next token.
        enum { Number, Shared, Inline, Str, Bool, Other } kind = Number;
        // A missing type means a number, the format's default.
        if (type.isEmpty() || type == u"n")
            kind = Number;
        else if (type == u"s")
            kind = Shared;
        else if (type == u"inlineStr")
            kind = Inline;
        else if (type == u"str")
            kind = Str;
        else if (type == u"b")
            kind = Bool;
        else
            kind = Other; // "e" (error like #N/A), "d" (ISO date): their text
        bool have_value = false;
        bool have_inline = false;
        QString inline_text;
        value.clear();
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) break; // </c>
            if (token != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"v") {
                have_value = true;
                // The text may arrive in several pieces, for example around a comment, so they are
                // gathered up to </v>.
                while (!xml.atEnd()) {
                    const auto t = xml.readNext();
                    if (t == QXmlStreamReader::Characters)
                        append_capped(value, xml.text());
                    else if (t == QXmlStreamReader::EndElement)
                        break;
                    else if (t == QXmlStreamReader::StartElement)
                        xml.skipCurrentElement();
                }
            } else if (xml.name() == u"is") {
                have_inline = true;
                inline_text = read_rich_text(xml);
            } else {
                xml.skipCurrentElement(); // <f>, <extLst>
            }
        }
        // The empty value returned here is no result: the caller has to ask the parser for its
        // error first.
        if (xml.hasError()) return {};
        // Inline text also counts when the type does not announce it, as long as there is no <v>.
        // A cell of type inlineStr without <is> gives an empty text.
        if (kind == Inline || (have_inline && !have_value)) return CellValue::make_text(inline_text);
        if (!have_value) return {};
        switch (kind) {
        case Shared: {
            bool ok = false;
            // Counted from 0 in the order of the shared texts, so a workbook with 3 of them
            // accepts 0 to 2.
            const qlonglong index = QStringView(value).trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= qlonglong(shared_strings.size()))
                fail_damaged(QStringLiteral("a cell refers to shared text number %1, which does not exist")
                                 .arg(left_chars(value, 20)));
            return CellValue::make_text(shared_strings[size_t(index)]);
        }
        case Bool: {
            const QStringView v = QStringView(value).trimmed();
            // Anything other than "1" or "true" is false.
            return CellValue::make_bool(v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0);
        }
        case Str:
        case Other:
            // Unescaped here because <v> does not go through read_rich_text; shared and inline
            // texts were already unescaped there.
            return CellValue::make_text(unescape_ooxml(value));
        case Number:
        case Inline:
            break;
        }
        if (QStringView(value).trimmed().isEmpty()) return {}; // a formula never computed
        double number = 0;
        QString digits;
        // Content that is no valid number is passed on as text instead of being lost.
        if (parse_number(value, number, digits)) return CellValue::make_number(number, std::move(digits));
        return CellValue::make_text(value);
    }
};

XlsxReader::XlsxReader(const QString& path, XlsxLimits limits)
    : d(std::make_unique<Impl>())
{
    d->limits = limits;
    d->file_label = QStringLiteral("\"") + isolated(QFileInfo(path).fileName()) + QStringLiteral("\"");
    // Opened once through Qt only to get a readable reason for a failure, then closed, as libzip
    // opens the path by itself.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw XlsxError(QStringLiteral("The file ") + d->file_label + QStringLiteral(" could not be opened: ")
            + probe.errorString());
    probe.close();
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &err);
    if (!src) {
        zip_error_fini(&err);
        throw XlsxError(
            QStringLiteral("The file ") + d->file_label + QStringLiteral(" could not be opened."));
    }
    d->open_archive(src, &err);
    zip_error_fini(&err);
    // A throw from here or from open_archive leaves nothing open: d is already constructed, so its
    // destructor discards the archive if there is one.
    d->read_structure();
}

XlsxReader::XlsxReader(QByteArray bytes, XlsxLimits limits)
    : d(std::make_unique<Impl>())
{
    d->limits = limits;
    d->bytes = std::move(bytes);
    d->file_label = QStringLiteral("The file");
    zip_error_t err;
    zip_error_init(&err);
    // The source refers to the buffer without copying or owning it (the 0), so it must be built on
    // d->bytes after the move, and that array must not change while the archive is open.
    zip_source_t* src
        = zip_source_buffer_create(d->bytes.constData(), zip_uint64_t(d->bytes.size()), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        throw XlsxError(QStringLiteral("The file could not be read."));
    }
    d->open_archive(src, &err);
    zip_error_fini(&err);
    d->read_structure();
}

XlsxReader::~XlsxReader() = default;

QStringList XlsxReader::sheet_names() const
{
    return d->sheet_names;
}
QString XlsxReader::active_sheet_name() const
{
    return d->sheet_names.value(d->active);
}
void XlsxReader::read_active_sheet(const std::function<void(const SheetRow&)>& on_row)
{
    d->read_sheet(on_row);
}
// Counts unpacked bytes, the same unit as the total. Usable from the row callback and after the
// read.
qint64 XlsxReader::sheet_bytes_read() const
{
    return d->sheet_device ? d->sheet_device->bytes_read() : d->sheet_read;
}
// 0 before a sheet is read and also when the archive declares no size, so a percentage needs a
// guard against dividing by zero.
qint64 XlsxReader::sheet_bytes_total() const
{
    return d->sheet_total;
}
int XlsxReader::last_row() const
{
    return d->last_row;
}
int XlsxReader::last_column() const
{
    return d->last_column;
}

// Searches from the end, so if a row number occurs twice the later row answers, even when only the
// earlier one has that column. A missing row gives a shared empty value. Each call walks the rows,
// which is slow for visiting a whole sheet.
const CellValue& SheetContents::cell(int row, int column) const
{
    static const CellValue empty;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->number == row) return it->cell(column);
    return empty;
}

// Keeps the whole sheet in memory by copying each row.
SheetContents read_active_sheet(const QString& path, XlsxLimits limits)
{
    XlsxReader reader(path, limits);
    SheetContents out;
    out.name = reader.active_sheet_name();
    reader.read_active_sheet([&](const SheetRow& row) { out.rows.push_back(row); });
    // Taken after the read, since the extent is only known then. It can be smaller than the last
    // stored row's number when that row holds only empty texts.
    out.last_row = reader.last_row();
    out.last_column = reader.last_column();
    return out;
}

} // namespace pos
