#include "store/short_keyword_tokenizer.h"

#include <QChar>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One character of a text: its folded code point and where its bytes start and end.
struct FoldedChar
{
    char32_t code;
    int start;
    int end;
};

char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

// Decodes UTF-8; a byte that starts no valid sequence is a character of its own (U+FFFD), so
// that a broken text still tokenizes the same way each time.
std::vector<FoldedChar> foldedChars(const char *text, int size)
{
    std::vector<FoldedChar> out;
    out.reserve(std::size_t(size));
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    int i = 0;
    while (i < size) {
        const unsigned char b = bytes[i];
        int length = 1;
        char32_t code = b;
        if (b >= 0x80) {
            int extra = 0;
            if ((b & 0xE0) == 0xC0) {
                extra = 1;
                code = b & 0x1F;
            } else if ((b & 0xF0) == 0xE0) {
                extra = 2;
                code = b & 0x0F;
            } else if ((b & 0xF8) == 0xF0) {
                extra = 3;
                code = b & 0x07;
            } else {
                extra = -1;
            }
            bool valid = extra > 0;
            for (int k = 1; valid && k <= extra; ++k) {
                if (i + k >= size || (bytes[i + k] & 0xC0) != 0x80)
                    valid = false;
                else
                    code = (code << 6) | (bytes[i + k] & 0x3F);
            }
            if (valid && code <= 0x10FFFF) {
                length = extra + 1;
            } else {
                code = 0xFFFD;
                length = 1;
            }
        }
        out.push_back({foldChar(code), i, i + length});
        i += length;
    }
    return out;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

using TokenCallback = int (*)(void *, int, const char *, int, int, int);

int emit(void *ctx, TokenCallback token, std::string &buffer, const FoldedChar *first, int count)
{
    buffer.clear();
    for (int k = 0; k < count; ++k)
        appendUtf8(buffer, first[k].code);
    return token(ctx, 0, buffer.data(), int(buffer.size()), first[0].start, first[count - 1].end);
}

int gramCreate(void *, const char **, int, Fts5Tokenizer **out)
{
    // The tokenizer keeps no state: any non-null handle will do.
    static int handle = 0;
    *out = reinterpret_cast<Fts5Tokenizer *>(&handle);
    return SQLITE_OK;
}

void gramDelete(Fts5Tokenizer *) { }

// Stands after the last character of a text, so that it too starts a pair.
constexpr char32_t kTextEnd = 0x01;

int gramTokenize(
    Fts5Tokenizer *, void *ctx, int flags, const char *text, int size, TokenCallback token)
{
    if (!text || size <= 0)
        return SQLITE_OK;
    // A text of ASCII alone has no character beyond it: no token.
    if (!(flags & FTS5_TOKENIZE_QUERY)
        && std::all_of(text, text + size, [](char c) { return (unsigned char)c < 0x80; }))
        return SQLITE_OK;
    const std::vector<FoldedChar> chars = foldedChars(text, size);
    const int n = int(chars.size());
    std::string buffer;
    if (flags & FTS5_TOKENIZE_QUERY) {
        // A term of one character is that character (asked as a prefix: every pair it
        // starts), one of two is their pair; a longer one (never asked) its pairs.
        if (n <= 2)
            return emit(ctx, token, buffer, chars.data(), n);
        for (int i = 0; i + 1 < n; ++i)
            if (const int rc = emit(ctx, token, buffer, chars.data() + i, 2); rc != SQLITE_OK)
                return rc;
        return SQLITE_OK;
    }
    // Each pair holding a character beyond ASCII; the last character pairs with the end.
    for (int i = 0; i < n; ++i) {
        const FoldedChar &c = chars[std::size_t(i)];
        const bool last = i + 1 == n;
        const char32_t next = last ? kTextEnd : chars[std::size_t(i + 1)].code;
        if (c.code < 0x80 && next < 0x80)
            continue;
        buffer.clear();
        appendUtf8(buffer, c.code);
        appendUtf8(buffer, next);
        const int end = last ? c.end : chars[std::size_t(i + 1)].end;
        if (const int rc = token(ctx, 0, buffer.data(), int(buffer.size()), c.start, end);
            rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

fts5_api *fts5Of(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_bind_pointer(stmt, 1, reinterpret_cast<void *>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return api;
}

} // namespace

bool registerShortGramTokenizer(sqlite3 *db)
{
    fts5_api *api = fts5Of(db);
    if (!api || api->iVersion < 2)
        return false;
    fts5_tokenizer tokenizer{&gramCreate, &gramDelete, &gramTokenize};
    return api->xCreateTokenizer(api, kShortGramTokenizer, nullptr, &tokenizer, nullptr)
        == SQLITE_OK;
}

bool isShortGramKeyword(const QString &keyword)
{
    const QList<uint> points = keyword.toUcs4();
    if (points.isEmpty() || points.size() > 2)
        return false;
    for (const uint point : points)
        if (foldChar(char32_t(point)) >= 0x80)
            return true;
    return false;
}

QString shortGramTerm(const QString &keyword)
{
    QString term = keyword;
    term.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // One character: every pair it starts.
    const bool prefix = keyword.toUcs4().size() == 1;
    return QLatin1Char('"') + term + QLatin1Char('"') + (prefix ? QStringLiteral("*") : QString());
}
