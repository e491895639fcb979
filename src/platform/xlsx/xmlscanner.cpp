/*
 * Reads an XML document handed over in chunks of bytes and reports elements and text to a handler
 * as they complete. Bytes flow from feed through encoding detection and an optional decoder to
 * UTF-8, then through validate into scan, which splits them into text and markup. A token cut off
 * by a chunk's end waits in buffer_ while pending_ and its fields remember how far its end was
 * searched. finish must come last, since it scans a head still held back and checks that the
 * document is complete. The first failure sticks: every later feed or finish returns false.
 */
#include "platform/xlsx/xmlscanner.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace kovantu::xlsx {

namespace {

// Bytes of 0x80 and up count as name characters, so a multi-byte UTF-8 letter passes whole without
// being decoded. The table does not tell which characters may begin a name; startTag itself
// refuses a leading digit, '-' or '.'.
constexpr std::array<bool, 256> nameCharacters()
{
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == ':' || c == '-' || c == '.' || c >= 0x80;
    return t;
}
constexpr std::array<bool, 256> kNameChar = nameCharacters();

bool isNameChar(char c)
{
    // char may be signed, so the cast keeps a byte such as 0xEC at index 236 instead of a negative
    // one.
    return kNameChar[static_cast<unsigned char>(c)];
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Prefixes are cut off and not looked up: "x:row" and "row" both reach the handler as "row". The
// result is a view into the caller's bytes and lives no longer than they do.
std::string_view localOf(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

QString shown(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The longest entity a sheet has reason to hold, "&#x0010FFFF;" and some zeros more.
constexpr size_t kMaxEntity = 32;

// Whether a character may stand in an XML document.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a code point that isXmlChar has passed, as surrogates and values past 0x10FFFF are not
// checked here. Each continuation byte carries six bits: U+20AC is under 0x10000 and gives 0xE0|2,
// 0x80|2 and 0x80|0x2C, that is E2 82 AC.
void appendUtf8(std::string *out, char32_t c)
{
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

const char *find(const char *from, const char *end, std::string_view what)
{
    const size_t at = std::string_view(from, size_t(end - from)).find(what);
    return at == std::string_view::npos ? nullptr : from + at;
}

// The '>' ending a tag or a document type declaration, outside quoted values (and the
// declaration's bracketed part); nullptr when these bytes do not hold it yet.
const char *closingBracket(const char *p, const char *end, char *quote, int *brackets, bool bracketed)
{
    for (; p < end; ++p) {
        const char c = *p;
        // The open quote and the bracket count belong to the caller, so a search continued in the
        // next chunk still knows whether it stands inside a value. A quote of the other kind
        // within a value is plain data.
        if (*quote) {
            if (c == *quote)
                *quote = 0;
        } else if (c == '"' || c == '\'') {
            *quote = c;
        } else if (!bracketed) {
            if (c == '>')
                return p;
        } else if (c == '[') {
            ++*brackets;
        } else if (c == ']' && *brackets > 0) {
            --*brackets;
        } else if (c == '>' && *brackets == 0) {
            return p;
        }
    }
    return nullptr;
}

} // namespace

XmlScanner::XmlScanner(Handler &handler) : handler_(handler) {}

XmlScanner::~XmlScanner() = default;

bool XmlScanner::fail(const QString &reason)
{
    if (!failed_)
        error_ = reason;
    failed_ = true;
    return false;
}

bool XmlScanner::feed(const char *data, size_t size)
{
    if (failed_)
        return false;
    if (!started_) {
        // The encoding is told by the first bytes, or by the declaration that may follow them.
        head_.append(data, size);
        const bool declaration = std::string_view(head_).substr(0, 5) == std::string_view("<?xml").substr(0, head_.size());
        // Bytes are held back until the encoding can be judged: five at least, and for a
        // declaration up to its "?>" or until 1024 bytes have come, so that one that never closes
        // cannot hold the document up for good.
        if (head_.size() < 5 || (declaration && head_.find("?>") == std::string::npos && head_.size() < 1024))
            return true;
        // Must be set before detectEncoding, which hands the same bytes back to feed; otherwise
        // they would land in head_ again.
        started_ = true;
        const std::string head = std::move(head_);
        head_.clear();
        return detectEncoding(head.data(), head.size());
    }
    if (!decoder_)
        return feedUtf8(data, size);
    // The decoder keeps a character split between two chunks until its remaining bytes arrive, so
    // one decoder serves the whole document. Its text is turned back into UTF-8, which lets
    // everything after this point deal with a single encoding.
    const QString text = (*decoder_)(QByteArrayView(data, qsizetype(size)));
    if (decoder_->hasError())
        return fail(QStringLiteral("문자 인코딩에 맞지 않는 바이트가 있습니다"));
    const QByteArray utf8 = text.toUtf8();
    return feedUtf8(utf8.constData(), size_t(utf8.size()));
}

bool XmlScanner::detectEncoding(const char *data, size_t size)
{
    const std::string_view head(data, size);
    auto starts = [&](std::string_view bytes) { return head.substr(0, bytes.size()) == bytes; };
    if (starts("\xEF\xBB\xBF"))
        return feed(data + 3, size - 3);
    std::optional<QStringConverter::Encoding> encoding;
    // With a byte order mark the decoder gets the mark too and takes the order from it. Without
    // one, the zero bytes around "<?" give the order away; those patterns need an explicit length
    // of 4, as a plain literal would end at its first zero.
    if (starts("\xFF\xFE") || starts("\xFE\xFF"))
        encoding = QStringConverter::Utf16;
    else if (starts(std::string_view("<\0?\0", 4)))
        encoding = QStringConverter::Utf16LE;
    else if (starts(std::string_view("\0<\0?", 4)))
        encoding = QStringConverter::Utf16BE;
    if (encoding) {
        decoder_ = std::make_unique<QStringDecoder>(*encoding);
        return feed(data, size);
    }
    if (starts("<?xml")) {
        const size_t close = head.find("?>");
        const std::string_view declaration = head.substr(0, close);
        if (const size_t at = declaration.find("encoding"); at != std::string_view::npos) {
            size_t i = at + 8;
            while (i < declaration.size() && isSpace(declaration[i]))
                ++i;
            if (i < declaration.size() && declaration[i] == '=')
                ++i;
            while (i < declaration.size() && isSpace(declaration[i]))
                ++i;
            if (i < declaration.size() && (declaration[i] == '"' || declaration[i] == '\'')) {
                const size_t endQuote = declaration.find(declaration[i], i + 1);
                const std::string name(declaration.substr(i + 1, endQuote == std::string_view::npos ? 0 : endQuote - i - 1));
                const QByteArray lower = QByteArray::fromStdString(name).toLower();
                // Bytes that spell "<?xml" are no UTF-16 or UTF-32, whatever the declaration says.
                const bool wide = lower.startsWith("utf-16") || lower.startsWith("utf-32") ||
                                  lower.startsWith("utf16") || lower.startsWith("utf32");
                // UTF-8 needs no decoder, so decoder_ stays null and feed passes the bytes
                // straight on. A name such as "euc-kr" gets a decoder here, and one that Qt does
                // not know fails the document before any of it is scanned.
                if (lower != "utf-8" && lower != "utf8" && !wide) {
                    decoder_ = std::make_unique<QStringDecoder>(name.c_str());
                    if (!decoder_->isValid())
                        return fail(QStringLiteral("알 수 없는 문자 인코딩 %1").arg(shown(name)));
                }
            }
        }
    }
    return feed(data, size);
}

// Where these bytes stop being well-formed UTF-8 of characters XML may hold (`end` when they do
// not), a character's bytes perhaps split across chunks; `why` says what is wrong there.
const char *XmlScanner::validate(const char *p, const char *end, QString *why)
{
    auto bad = [&] {
        *why = QStringLiteral("UTF-8로 읽을 수 없는 바이트가 있습니다");
        return p;
    };
    auto notXml = [&](unsigned code) {
        *why = QStringLiteral("XML에 쓸 수 없는 문자 U+%1이(가) 있습니다").arg(code, 4, 16, QLatin1Char('0'));
        return p;
    };
    while (p < end) {
        // A character begun earlier, perhaps in the previous chunk, is completed first. For E2 82
        // AC the lead byte leaves 2 in utf8Code_ with two bytes due, 82 makes it 0x82, and AC
        // makes it 0x20AC.
        if (utf8Due_ > 0) {
            const auto b = static_cast<unsigned char>(*p);
            if (b < utf8Low_ || b > utf8High_)
                return bad();
            ++p;
            utf8Code_ = (utf8Code_ << 6) | (b & 0x3F);
            // Only the second byte of a character can have a narrowed range; any later one may be
            // anything from 0x80 to 0xBF.
            utf8Low_ = 0x80;
            utf8High_ = 0xBF;
            if (--utf8Due_ == 0 && (utf8Code_ == 0xFFFE || utf8Code_ == 0xFFFF))
                return notXml(utf8Code_);
            continue;
        }
        // Eight printable ASCII bytes at a time: nearly all of a sheet.
        while (end - p >= 8) {
            quint64 w;
            // memcpy is used because p need not be aligned for a 64-bit read. With no high bit
            // set, a byte plus 0x60 is at most 0xDF, so no sum carries into its neighbour. A tab
            // or line end fails the second test (0x09 gives 0x69) and is taken singly below, after
            // which blocks are tried again.
            std::memcpy(&w, p, 8);
            // No high bit, and every byte plus 0x60 reaches 0x80: all of them 0x20 to 0x7F.
            if ((w & 0x8080808080808080ULL) != 0 ||
                ((w + 0x6060606060606060ULL) & 0x8080808080808080ULL) != 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
                return notXml(b);
            ++p;
            continue;
        }
        utf8Low_ = 0x80;
        utf8High_ = 0xBF;
        // C0 and C1 are missing because they could only spell ASCII in two bytes. The narrowed
        // second bytes below serve the same end: E0 80 would start an overlong form of a value
        // under 0x800, F0 80 one under 0x10000, and F4 90 would pass 0x10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            utf8Due_ = 1;
            utf8Code_ = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            utf8Due_ = 2;
            utf8Code_ = b & 0x0F;
            if (b == 0xE0)
                utf8Low_ = 0xA0;
            else if (b == 0xED)
                utf8High_ = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            utf8Due_ = 3;
            utf8Code_ = b & 0x07;
            if (b == 0xF0)
                utf8Low_ = 0x90;
            else if (b == 0xF4)
                utf8High_ = 0x8F;
        } else {
            return bad();
        }
        ++p;
    }
    return end;
}

bool XmlScanner::feedUtf8(const char *data, size_t size)
{
    // What comes before a bad character is read first, so the first fault in the document is
    // the one told, however the chunks fall.
    QString why;
    size = size_t(validate(data, data + size, &why) - data);
    // A scan failure comes from bytes ahead of the bad one, so it is returned without looking at
    // what validate found.
    if (!scanUtf8(data, size))
        return false;
    return why.isEmpty() || fail(why);
}

bool XmlScanner::scanUtf8(const char *data, size_t size)
{
    // With nothing left over, the chunk is scanned in place and only its unfinished tail is
    // copied. Views given to the handler may thus point into the caller's memory or into buffer_,
    // and hold only during the callback.
    if (buffer_.empty()) {
        const size_t used = scan(data, data + size);
        if (failed_)
            return false;
        buffer_.assign(data + used, size - used);
        return true;
    }
    buffer_.append(data, size);
    // buffer_ begins at the first byte of the unfinished text or token, so offsets counted from
    // there, such as pendingScanned_, stay right when append moves the storage.
    const size_t used = scan(buffer_.data(), buffer_.data() + buffer_.size());
    if (failed_)
        return false;
    buffer_.erase(0, used);
    return true;
}

bool XmlScanner::finish()
{
    if (failed_)
        return false;
    // A document that ended while its head was still held back has not been scanned at all. The
    // four bytes "<a/>", for instance, never reach the five that feed waits for and are read only
    // here.
    if (!started_) {
        started_ = true;
        const std::string head = std::move(head_);
        head_.clear();
        if (!detectEncoding(head.data(), head.size()))
            return false;
    }
    if (utf8Due_ > 0 || !buffer_.empty() || depth_ > 0 || !rootSeen_)
        return fail(QStringLiteral("문서가 끝나지 않았습니다"));
    return true;
}

// Meant for use inside the handler's start call, since the next start tag clears the list.
// Prefixes are ignored, so with "a:r" and "r" on one tag the first written wins. A missing
// attribute and an empty value both compare equal to an empty view.
std::string_view XmlScanner::attribute(std::string_view localName) const
{
    for (const Attribute &a : attributes_)
        if (a.local == localName)
            return a.value;
    return {};
}

// Returns how many bytes were used up; the caller keeps the rest and passes it again with more
// behind it. The 0 returned on failure carries no meaning, so failed_ has to be looked at first.
size_t XmlScanner::scan(const char *const begin, const char *const end)
{
    const char *p = begin;
    while (p < end) {
        if (*p != '<') {
            const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
            // Text is passed on up to the end of the chunk without waiting for a '<', so the
            // handler can get one run of text in several pieces.
            const char *done = text(p, lt ? lt : end, !lt);
            if (failed_)
                return 0;
            declarationAllowed_ = false;
            p = done;
            if (!lt)
                break;
            continue;
        }
        // A '\r' before markup and a '\n' after it are two separate line ends, so the pair must
        // not be joined across it.
        lastCR_ = false;
        const char *next = markup(p, end);
        if (failed_)
            return 0;
        if (!next)
            break;
        // Cleared only once a token is complete: an XML declaration cut off by the chunk's end is
        // still the first thing in the document when it is resumed.
        declarationAllowed_ = false;
        p = next;
    }
    return size_t(p - begin);
}

// Takes the name without '&' and ';' and appends its character as plain data, which is not scanned
// again, so "&#60;" gives a '<' that opens no tag. No names besides the five below are known,
// because declarations in a document type are skipped.
bool XmlScanner::entity(std::string_view name, std::string *out)
{
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        unsigned long code = 0;
        const auto [at, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // from_chars stops at the first character it cannot use, so comparing its end with the end
        // of the digits refuses "#12a". An uppercase "#X41" fails too, as only a small x selects
        // base 16.
        if (digits.empty() || ec != std::errc() || at != digits.data() + digits.size() || !isXmlChar(char32_t(code)) ||
            digits.front() == '+' || digits.front() == '-')
            return fail(QStringLiteral("잘못된 문자 참조 &%1;").arg(shown(name)));
        appendUtf8(out, char32_t(code));
        return true;
    }
    if (name == "amp")
        out->push_back('&');
    else if (name == "lt")
        out->push_back('<');
    else if (name == "gt")
        out->push_back('>');
    else if (name == "quot")
        out->push_back('"');
    else if (name == "apos")
        out->push_back('\'');
    else
        return fail(QStringLiteral("알 수 없는 엔터티 &%1;").arg(shown(name)));
    return true;
}

// Text up to `stop` (a '<', or the end of the bytes at hand when `atEnd`); where it stopped, short
// of `stop` when an entity is cut off by the end of the bytes.
const char *XmlScanner::text(const char *p, const char *stop, bool atEnd)
{
    if (depth_ == 0) {
        for (const char *q = p; q < stop; ++q)
            if (!isSpace(*q)) {
                fail(QStringLiteral("요소 밖에 글자가 있습니다"));
                return nullptr;
            }
        return stop;
    }
    // Asked once for each call. Unwanted text is still walked through, so a malformed entity fails
    // the document whether or not the handler cares for the text.
    const bool wanted = handler_.wantsText();
    while (p < stop) {
        const char *amp = static_cast<const char *>(std::memchr(p, '&', size_t(stop - p)));
        const char *runEnd = amp ? amp : stop;
        if (wanted)
            deliver(p, runEnd);
        p = runEnd;
        if (!amp)
            break;
        const size_t window = std::min(size_t(stop - amp), kMaxEntity);
        const char *semi = static_cast<const char *>(std::memchr(amp, ';', window));
        if (!semi) {
            // With fewer than 32 bytes at hand, the ';' may come in the next chunk: "&am" is left
            // unread and completed by "p;". If a '<' follows, or the window is full, no later byte
            // could mend it.
            if (atEnd && size_t(stop - amp) < kMaxEntity)
                return amp;
            fail(QStringLiteral("엔터티 &%1이(가) 끝나지 않았습니다").arg(shown(std::string_view(amp + 1, window - 1))));
            return nullptr;
        }
        entityText_.clear();
        if (!entity(std::string_view(amp + 1, size_t(semi - amp - 1)), &entityText_))
            return nullptr;
        if (wanted)
            handler_.text(entityText_);
        // Characters from references skip the line end rules, and a '\n' after one must not be
        // dropped as the second half of an earlier "\r\n".
        lastCR_ = false;
        p = semi + 1;
    }
    return stop;
}

// Hands text over with its line ends ("\r\n", a lone "\r") as "\n".
void XmlScanner::deliver(const char *p, const char *end)
{
    // The '\r' that ended the last run was already given as "\n", so a '\n' opening this one
    // belongs to it. "a\r\nb" makes three calls, "a", "\n" and "b", and cutting it between '\r'
    // and '\n' changes nothing.
    if (lastCR_ && p < end && *p == '\n')
        ++p;
    lastCR_ = false;
    while (p < end) {
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        if (!cr) {
            handler_.text(std::string_view(p, size_t(end - p)));
            return;
        }
        if (cr > p)
            handler_.text(std::string_view(p, size_t(cr - p)));
        handler_.text("\n");
        p = cr + 1;
        if (p == end) {
            lastCR_ = true;
            return;
        }
        if (*p == '\n')
            ++p;
    }
}

const char *XmlScanner::markup(const char *p, const char *end)
{
    // Returns the position after the token, or nullptr when it failed or is incomplete; scan tells
    // the two apart by failed_. While a token is pending, p must be its first byte again.
    if (pending_ != Pending::None)
        return resume(p, end);
    const size_t available = size_t(end - p);
    if (available < 2)
        return nullptr;
    if (p[1] == '/')
        return endTag(p, end);
    if (p[1] == '?') {
        const char *close = find(p + 2, end, "?>");
        if (!close) {
            pending_ = Pending::Instruction;
            // The last byte may be the '?' of a split "?>", so the next search starts on it.
            // Comments and character data step back two bytes for the same reason, and the lower
            // bound keeps the opening itself from being taken for part of the end.
            pendingScanned_ = std::max<size_t>(2, available - 1);
            return nullptr;
        }
        return instruction(p, close);
    }
    if (p[1] != '!')
        return startTag(p, end);
    static constexpr std::string_view comment = "<!--", cdata = "<![CDATA[", doctype = "<!DOCTYPE";
    const std::string_view have(p, std::min(available, cdata.size()));
    if (have.size() >= comment.size() && have.substr(0, comment.size()) == comment) {
        const char *close = find(p + 4, end, "-->");
        if (!close) {
            pending_ = Pending::Comment;
            pendingScanned_ = std::max<size_t>(4, available - 2);
            return nullptr;
        }
        return close + 3;
    }
    // Too few bytes to tell the three openings apart: "<!D" may still become a document type and
    // waits, while "<!X" fits none and fails below.
    if (have.size() < cdata.size()) {
        if (have == cdata.substr(0, have.size()) || have == doctype.substr(0, have.size()) ||
            have == comment.substr(0, std::min(have.size(), comment.size())))
            return nullptr;
    } else if (have == cdata) {
        if (depth_ == 0) {
            fail(QStringLiteral("요소 밖에 글자가 있습니다"));
            return nullptr;
        }
        // The section is held until its "]]>" is found and then delivered in one go, with its '&'
        // and '<' untouched as plain characters.
        const char *close = find(p + 9, end, "]]>");
        if (!close) {
            pending_ = Pending::CData;
            pendingScanned_ = std::max<size_t>(9, available - 2);
            return nullptr;
        }
        if (handler_.wantsText())
            deliver(p + 9, close);
        lastCR_ = false;
        return close + 3;
    } else if (have == doctype) {
        if (rootSeen_) {
            fail(QStringLiteral("문서형 선언이 요소 뒤에 있습니다"));
            return nullptr;
        }
        // The declaration is skipped, not read. Entering the pending state even when it is
        // complete lets resume do the one search for its end.
        pending_ = Pending::Doctype;
        pendingScanned_ = 9;
        pendingQuote_ = 0;
        pendingBrackets_ = 0;
        return resume(p, end);
    }
    fail(QStringLiteral("알 수 없는 표시 %1").arg(shown(have)));
    return nullptr;
}

// Goes on with a token the last bytes cut off, from where its end was last looked for.
const char *XmlScanner::resume(const char *p, const char *end)
{
    const size_t available = size_t(end - p);
    const char *from = p + pendingScanned_;
    switch (pending_) {
    case Pending::Tag:
    case Pending::Doctype: {
        const char *close = closingBracket(from, end, &pendingQuote_, &pendingBrackets_, pending_ == Pending::Doctype);
        if (!close) {
            // Noting what has been searched means that a token spread over many chunks is not
            // searched from its start each time.
            pendingScanned_ = available;
            return nullptr;
        }
        // pending_ must be cleared before the tag is parsed, as startTag sets it again if it finds
        // the tag incomplete. The tag is parsed afresh from its first byte, because nothing from
        // the earlier attempt is kept.
        const Pending kind = pending_;
        pending_ = Pending::None;
        return kind == Pending::Tag ? startTag(p, end) : close + 1;
    }
    case Pending::EndTag:
        if (!std::memchr(from, '>', size_t(end - from))) {
            pendingScanned_ = available;
            return nullptr;
        }
        pending_ = Pending::None;
        return endTag(p, end);
    case Pending::Comment:
    case Pending::CData:
    case Pending::Instruction: {
        const std::string_view terminator = pending_ == Pending::Comment ? "-->" : pending_ == Pending::CData ? "]]>" : "?>";
        const char *close = find(from, end, terminator);
        if (!close) {
            pendingScanned_ = std::max(pendingScanned_, available - (terminator.size() - 1));
            return nullptr;
        }
        const Pending kind = pending_;
        pending_ = Pending::None;
        if (kind == Pending::Instruction)
            return instruction(p, close);
        if (kind == Pending::CData) {
            if (handler_.wantsText())
                deliver(p + 9, close);
            lastCR_ = false;
        }
        return close + terminator.size();
    }
    case Pending::None: break;
    }
    return nullptr;
}

const char *XmlScanner::instruction(const char *p, const char *close)
{
    const char *q = p + 2;
    while (q < close && isNameChar(*q))
        ++q;
    const std::string_view target(p + 2, size_t(q - p - 2));
    if (target.empty() || (q < close && !isSpace(*q))) {
        fail(QStringLiteral("처리 명령 <?%1이(가) 잘못되었습니다").arg(shown(target)));
        return nullptr;
    }
    // The whole target is compared, so "xml-stylesheet" is an ordinary instruction and may stand
    // anywhere. Beyond the target, an instruction's content is skipped.
    if (target == "xml" && !declarationAllowed_) {
        fail(QStringLiteral("XML 선언이 문서의 처음에 있지 않습니다"));
        return nullptr;
    }
    return close + 2;
}

const char *XmlScanner::startTag(const char *const p, const char *const end)
{
    // The search restarts just after the '<' and not where parsing stopped, so that closingBracket
    // works out the quote state from the beginning.
    auto incomplete = [&]() -> const char * {
        pending_ = Pending::Tag;
        pendingScanned_ = 1;
        pendingQuote_ = 0;
        pendingBrackets_ = 0;
        return nullptr;
    };
    auto failed = [&](const QString &reason) -> const char * {
        fail(reason);
        return nullptr;
    };
    const char *q = p + 1;
    while (q < end && isNameChar(*q))
        ++q;
    if (q == end)
        return incomplete();
    const std::string_view name(p + 1, size_t(q - p - 1));
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '-' || name[0] == '.')
        return failed(QStringLiteral("태그 이름 <%1이(가) 잘못되었습니다").arg(shown(name)));
    attributes_.clear();
    size_t decodedCount = 0;
    bool selfClosing = false;
    for (;;) {
        // Remembers where the last name or value ended. If the next attribute starts at that very
        // place, no space parts them, and b="1"c="2" is refused.
        const char *gap = q;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return incomplete();
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end)
                return incomplete();
            if (q[1] != '>')
                return failed(QStringLiteral("태그 <%1이(가) 잘못 닫혔습니다").arg(shown(name)));
            selfClosing = true;
            q += 2;
            break;
        }
        const char *attributeName = q;
        while (q < end && isNameChar(*q))
            ++q;
        if (q == end)
            return incomplete();
        const std::string_view aname(attributeName, size_t(q - attributeName));
        if (aname.empty() || gap == attributeName)
            return failed(QStringLiteral("태그 <%1의 속성이 잘못되었습니다").arg(shown(name)));
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return incomplete();
        if (*q != '=')
            return failed(QStringLiteral("속성 %1에 값이 없습니다").arg(shown(aname)));
        ++q;
        while (q < end && isSpace(*q))
            ++q;
        if (q == end)
            return incomplete();
        if (*q != '"' && *q != '\'')
            return failed(QStringLiteral("속성 %1의 값이 따옴표 안에 있지 않습니다").arg(shown(aname)));
        const char quote = *q++;
        const char *valueEnd = static_cast<const char *>(std::memchr(q, quote, size_t(end - q)));
        if (!valueEnd)
            return incomplete();
        bool plain = true;
        for (const char *c = q; c < valueEnd; ++c) {
            const char ch = *c;
            if (ch == '<')
                return failed(QStringLiteral("속성 %1의 값에 <이(가) 있습니다").arg(shown(aname)));
            if (ch == '&' || ch == '\t' || ch == '\n' || ch == '\r')
                plain = false;
        }
        // Full names are compared, so the same local name under two prefixes is no duplicate.
        for (const Attribute &a : attributes_)
            if (a.name == aname)
                return failed(QStringLiteral("속성 %1이(가) 두 번 있습니다").arg(shown(aname)));
        Attribute a{aname, localOf(aname), std::string_view(q, size_t(valueEnd - q))};
        if (!plain) {
            // Entities resolved; a literal tab or line end is a space, as in any attribute value.
            if (decodedCount == decoded_.size())
                decoded_.emplace_back();
            // Strings from earlier tags are reused to save allocations, so decodedCount, not
            // decoded_.size(), tells how many belong to this tag.
            std::string &out = decoded_[decodedCount];
            a.decoded = int(decodedCount++);
            out.clear();
            for (const char *c = q; c < valueEnd; ++c) {
                if (*c == '&') {
                    const char *semi = static_cast<const char *>(std::memchr(c, ';', size_t(valueEnd - c)));
                    if (!semi)
                        return failed(QStringLiteral("엔터티 &%1이(가) 끝나지 않았습니다").arg(shown(std::string_view(c + 1, size_t(valueEnd - c - 1)))));
                    // What a reference yields is kept as it is: "&#10;" stays a line end in the
                    // value, while a literal one becomes a space, and a literal "\r\n" becomes a
                    // single space.
                    if (!entity(std::string_view(c + 1, size_t(semi - c - 1)), &out))
                        return nullptr;
                    c = semi;
                } else if (*c == '\r' && c + 1 < valueEnd && c[1] == '\n') {
                    out.push_back(' ');
                    ++c;
                } else {
                    out.push_back(isSpace(*c) ? ' ' : *c);
                }
            }
        }
        attributes_.push_back(a);
        q = valueEnd + 1;
    }
    // Views of decoded values are taken only now, because adding to decoded_ during the loop may
    // move the strings and leave earlier views dangling.
    for (Attribute &a : attributes_)
        if (a.decoded >= 0)
            a.value = decoded_[size_t(a.decoded)];
    if (depth_ == 0) {
        if (rootSeen_)
            return failed(QStringLiteral("문서의 요소 뒤에 다른 요소 <%1이(가) 있습니다").arg(shown(name)));
        rootSeen_ = true;
    }
    const std::string_view local = localOf(name);
    if (!handler_.start(local, *this)) {
        // Set directly and not through fail, so a stop asked for by the handler records no reason
        // in error_.
        failed_ = true;
        return nullptr;
    }
    // An element closed in its own tag gets its end call at once and never enters open_, so depth_
    // stays as it was.
    if (selfClosing) {
        if (!handler_.end(local)) {
            failed_ = true;
            return nullptr;
        }
        return q;
    }
    if (depth_ == open_.size())
        open_.emplace_back();
    // The name is copied because the bytes it points into may be gone by the time the end tag
    // comes. Slots past depth_ are leftovers from closed elements, kept for reuse; only the first
    // depth_ entries are open.
    open_[depth_++].assign(name);
    return q;
}

const char *XmlScanner::endTag(const char *const p, const char *const end)
{
    const char *q = p + 2;
    while (q < end && isNameChar(*q))
        ++q;
    const std::string_view name(p + 2, size_t(q - p - 2));
    while (q < end && isSpace(*q))
        ++q;
    // The end tag is read again from its start once a '>' has arrived. Until then resume looks for
    // that one character, with no quotes to heed.
    if (q == end) {
        pending_ = Pending::EndTag;
        pendingScanned_ = 2;
        return nullptr;
    }
    if (*q != '>' || name.empty()) {
        fail(QStringLiteral("닫는 태그 </%1이(가) 잘못되었습니다").arg(shown(name)));
        return nullptr;
    }
    if (depth_ == 0) {
        fail(QStringLiteral("닫는 태그 </%1>에 맞는 여는 태그가 없습니다").arg(shown(name)));
        return nullptr;
    }
    // Full names must match, prefix included, although the handler is told only the local part.
    if (open_[depth_ - 1] != name) {
        fail(QStringLiteral("여는 태그 <%1>과(와) 닫는 태그 </%2>이(가) 맞지 않습니다")
                 .arg(QString::fromStdString(open_[depth_ - 1]), shown(name)));
        return nullptr;
    }
    // Lowered before the handler is called, so depth_ no longer counts this element then. At 0 the
    // root is closed, and from here only space, comments and instructions may follow.
    --depth_;
    if (!handler_.end(localOf(name))) {
        failed_ = true;
        return nullptr;
    }
    return q + 1;
}

} // namespace kovantu::xlsx
