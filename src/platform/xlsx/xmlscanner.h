#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QStringDecoder;

namespace kovantu::xlsx {

// Reads XML handed over a chunk at a time, for the one part of a workbook that may be large, the
// sheet, without a general parser's cost per token. Elements and attributes are named by their
// local name (producers differ in prefixes); attribute values and text come with entities
// resolved and line ends as "\n", as any XML reader gives them. A tag, an attribute value, an
// entity or a character may be split across two chunks anywhere. What the reading needs of
// well-formedness is checked: tags nest and close, attributes are quoted and unique, entities
// are known, characters are ones XML may hold, one root. UTF-8, or another encoding named by a
// byte order mark or the declaration, which is then converted as it comes.
class XmlScanner {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // False stops the scan; the handler keeps why.
        virtual bool start(std::string_view name, const XmlScanner &scanner) = 0;
        virtual bool end(std::string_view name) = 0;
        // Whether the text from here to the next tag is wanted; text() then gets it, in pieces.
        virtual bool wantsText() const = 0;
        virtual void text(std::string_view utf8) = 0;
    };

    explicit XmlScanner(Handler &handler);
    ~XmlScanner();
    XmlScanner(const XmlScanner &) = delete;
    XmlScanner &operator=(const XmlScanner &) = delete;

    // False when the XML is damaged (error() says how, in a few words) or the handler stopped
    // (error() empty). Nothing more is read after a false.
    bool feed(const char *data, size_t size);
    // After the last chunk: false when the document is damaged or not complete.
    bool finish();
    const QString &error() const { return error_; }

    // In start(): the value of the tag's attribute of that local name; empty when it has none.
    std::string_view attribute(std::string_view localName) const;

private:
    enum class Pending { None, Tag, EndTag, Comment, CData, Instruction, Doctype };
    struct Attribute {
        std::string_view name, local, value;
        int decoded = -1; // the value's index in decoded_ when it had to be rewritten
    };

    bool feedUtf8(const char *data, size_t size);
    bool detectEncoding(const char *data, size_t size);
    const char *validate(const char *p, const char *end, QString *why);
    bool scanUtf8(const char *data, size_t size);
    size_t scan(const char *begin, const char *end);
    const char *text(const char *p, const char *stop, bool atEnd);
    void deliver(const char *p, const char *end);
    const char *markup(const char *p, const char *end);
    const char *resume(const char *p, const char *end);
    const char *startTag(const char *p, const char *end);
    const char *endTag(const char *p, const char *end);
    const char *instruction(const char *p, const char *close);
    bool entity(std::string_view name, std::string *out);
    bool fail(const QString &reason);

    Handler &handler_;
    QString error_;
    bool failed_ = false;
    std::string buffer_;  // bytes of a token not yet complete
    std::string head_;    // the first bytes, until their encoding is known
    bool started_ = false;
    std::unique_ptr<QStringDecoder> decoder_;
    bool declarationAllowed_ = true;
    // UTF-8 check across chunks: continuation bytes still due and the range the next must be in.
    int utf8Due_ = 0;
    unsigned char utf8Low_ = 0x80, utf8High_ = 0xbf;
    unsigned utf8Code_ = 0;
    // An unfinished token: what it is, how many of its bytes were looked at, the quote or bracket
    // depth it was in there.
    Pending pending_ = Pending::None;
    size_t pendingScanned_ = 0;
    char pendingQuote_ = 0;
    int pendingBrackets_ = 0;
    bool lastCR_ = false; // a literal "\r" ended the last text; a "\n" after it is the same line end
    std::vector<std::string> open_;
    size_t depth_ = 0;
    bool rootSeen_ = false;
    std::vector<Attribute> attributes_;
    std::vector<std::string> decoded_;
    std::string entityText_;
};

} // namespace kovantu::xlsx
