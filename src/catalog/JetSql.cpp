/*
 * Translates statements written in the catalog's dialect into SQLite text, token by token in one
 * pass. JetTranslator walks the tokens from TokenizeSql and copies most of them unchanged. It
 * keeps a stack of Level records, one per open parenthesis, so that what a level owes at its end
 * is written when its ")" or the statement's end arrives: a LIMIT from TOP, or the closing of a
 * date-part CAST. Double-quoted text becomes single-quoted literals and bracketed names become
 * double-quoted identifiers. Statements separated by ";" are each translated with fresh state.
 */
#include "catalog/JetSql.h"

#include "catalog/DatabaseUtils.h"
#include "catalog/SqlTokens.h"

#include <vector>

namespace quendra {
namespace {

// One parenthesis level of the statement; the outermost level is the
// statement itself.
struct Level {
    // Filled by Select and written and cleared by AppendLimit when the level ends.
    std::string limit;       // " LIMIT n" owed at the end of this level's SELECT
    // Date-part functions set this to ") AS INTEGER)" to close the CAST they open.
    std::string close = ")"; // what the closing parenthesis becomes
    bool columnList = false; // the column list of CREATE TABLE
    int wordsInColumn = 0;   // words of the current column definition so far
};

const char* DatePartFormat(std::string_view word) {
    if (EqualsNoCase(word, "YEAR"))
        return "%Y";
    if (EqualsNoCase(word, "MONTH"))
        return "%m";
    if (EqualsNoCase(word, "DAY"))
        return "%d";
    return nullptr;
}

const char* SqliteColumnType(std::string_view jetType) {
    // The dialect compares and sorts text without regard to case.
    if (EqualsNoCase(jetType, "MEMO") || EqualsNoCase(jetType, "VARCHAR"))
        return "TEXT COLLATE NOCASE";
    if (EqualsNoCase(jetType, "LOGICAL"))
        return "INTEGER"; // 0 or 1
    if (EqualsNoCase(jetType, "DATE"))
        return "REAL"; // local-time Julian day number
    return nullptr;
}

// Doubles every quote character inside the content. For example, It's quoted with ' becomes
// 'It''s'.
std::string Quoted(const std::string& content, char quote) {
    std::string out(1, quote);
    for (char c : content) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

class JetTranslator {
public:
    explicit JetTranslator(std::string_view sql) : tokens_(TokenizeSql(sql)) { ResetStatement(); }

    std::string Run() {
        // pos_ is a member because Select, Function and SkipLength move it onto the last token
        // they consumed; the loop's increment then steps past it.
        for (pos_ = 0; pos_ < tokens_.size(); ++pos_) {
            const SqlToken& token = tokens_[pos_];
            Handle(token);
            // previous_ skips blanks, so Function still sees a "." that has spaces after it.
            if (token.kind != SqlTokenKind::Space)
                previous_ = token;
        }
        EndStatement();
        return std::move(out_);
    }

private:
    std::vector<SqlToken> tokens_;
    size_t pos_ = 0;
    std::string out_;
    std::vector<Level> levels_;
    SqlToken previous_{SqlTokenKind::Space, {}};
    int statementWords_ = 0;
    bool createTable_ = false;

    void ResetStatement() {
        levels_.assign(1, Level{});
        statementWords_ = 0;
        createTable_ = false;
    }

    // Returns tokens_.size() when only blanks remain; the Is helpers accept that index and answer
    // false.
    size_t NextSignificant(size_t from) const {
        while (from < tokens_.size() && tokens_[from].kind == SqlTokenKind::Space)
            ++from;
        return from;
    }
    bool IsSymbol(size_t i, std::string_view s) const {
        return i < tokens_.size() && tokens_[i].kind == SqlTokenKind::Symbol &&
               tokens_[i].text == s;
    }
    bool IsWholeNumber(size_t i) const {
        return i < tokens_.size() && tokens_[i].kind == SqlTokenKind::Number &&
               tokens_[i].text.find_first_not_of("0123456789") == std::string_view::npos;
    }
    bool IsWord(size_t i, std::string_view w) const {
        return i < tokens_.size() && tokens_[i].kind == SqlTokenKind::Word &&
               EqualsNoCase(tokens_[i].text, w);
    }

    void Handle(const SqlToken& token) {
        switch (token.kind) {
        case SqlTokenKind::DoubleText:
            // The connection turns off double-quoted string literals, so the dialect's
            // double-quoted text has to become a single-quoted literal or SQLite would read it as
            // a name.
            out_ += Quoted(UnquoteSqlToken(token), '\'');
            break;
        case SqlTokenKind::Bracketed:
            // A bracketed column name counts as a word, so in "[Col] VARCHAR(10)" VARCHAR is still
            // found as the second word.
            CountColumnWord();
            out_ += Quoted(UnquoteSqlToken(token), '"');
            break;
        case SqlTokenKind::Word:
            Word(token.text);
            break;
        case SqlTokenKind::Symbol:
            Symbol(token.text);
            break;
        default:
            out_ += token.text;
        }
    }

    void Word(std::string_view word) {
        // Only the first two top-level words are checked. createTable_ ends true only for CREATE
        // followed by TABLE; for example, "CREATE INDEX" clears it.
        if (levels_.size() == 1 && statementWords_ < 2) {
            ++statementWords_;
            createTable_ = statementWords_ == 1 ? EqualsNoCase(word, "CREATE")
                                                : createTable_ && EqualsNoCase(word, "TABLE");
        }
        if (ColumnType(word) || Function(word))
            return;
        if (EqualsNoCase(word, "SELECT")) {
            Select();
            return;
        }
        // One LIMIT written at the level's end would apply to the whole compound, so a compound
        // operator after a TOP on the same level is rejected.
        if ((EqualsNoCase(word, "UNION") || EqualsNoCase(word, "INTERSECT") ||
             EqualsNoCase(word, "EXCEPT")) &&
            !levels_.back().limit.empty())
            throw DbError("TOP cannot be used in a compound SELECT");
        out_ += word;
    }

    // SELECT [DISTINCT] TOP n: the TOP clause is dropped here and comes back as
    // LIMIT n where this level ends, after any ORDER BY.
    void Select() {
        out_ += tokens_[pos_].text;
        size_t top = NextSignificant(pos_ + 1);
        if (IsWord(top, "DISTINCT") || IsWord(top, "ALL"))
            top = NextSignificant(top + 1);
        if (!IsWord(top, "TOP"))
            return;
        // For example, "SELECT DISTINCT TOP 5 Name FROM T ORDER BY Name" becomes "SELECT DISTINCT
        // Name FROM T ORDER BY Name LIMIT 5". The tokens before TOP are copied, and pos_ jumps to
        // the 5.
        const size_t count = NextSignificant(top + 1);
        if (!IsWholeNumber(count))
            throw DbError("TOP must be followed by a whole number");
        if (IsWord(NextSignificant(count + 1), "PERCENT"))
            throw DbError("TOP ... PERCENT is not supported");
        Level& level = levels_.back();
        if (!level.limit.empty())
            throw DbError("TOP cannot be used in a compound SELECT");
        level.limit = " LIMIT " + std::string(tokens_[count].text);
        for (size_t i = pos_ + 1; i < top; ++i)
            out_ += tokens_[i].text; // blanks and DISTINCT before TOP
        pos_ = count;
        if (pos_ + 1 < tokens_.size() && tokens_[pos_ + 1].kind == SqlTokenKind::Space)
            ++pos_; // one separating blank is enough
    }

    // Now() and YEAR/MONTH/DAY(x); a column of the same name (no parenthesis,
    // or qualified by a table alias) is left alone.
    bool Function(std::string_view word) {
        if (previous_.kind == SqlTokenKind::Symbol && previous_.text == ".")
            return false;
        const size_t open = NextSignificant(pos_ + 1);
        if (!IsSymbol(open, "("))
            return false;
        if (EqualsNoCase(word, "NOW")) {
            const size_t close = NextSignificant(open + 1);
            if (!IsSymbol(close, ")"))
                return false;
            // The result is a local-time Julian day, the same format as the REAL values stored in
            // DATE columns.
            out_ += "julianday('now','localtime')";
            pos_ = close;
            return true;
        }
        const char* format = DatePartFormat(word);
        if (format == nullptr)
            return false;
        // For example, YEAR(LastUse) becomes CAST(strftime('%Y',LastUse) AS INTEGER). The "(" is
        // consumed by moving pos_ onto it, and the pushed level's close supplies ") AS INTEGER)"
        // when the matching ")" arrives.
        out_ += "CAST(strftime('" + std::string(format) + "',";
        Level level;
        level.close = ") AS INTEGER)";
        levels_.push_back(level);
        pos_ = open;
        return true;
    }

    void CountColumnWord() {
        if (levels_.back().columnList)
            ++levels_.back().wordsInColumn;
    }

    // The second word of a column definition is its type.
    bool ColumnType(std::string_view word) {
        if (!levels_.back().columnList)
            return false;
        // Words are counted from each "," that starts a column. In "NAME VARCHAR(100) NOT NULL",
        // NAME is 1 and VARCHAR is 2, so VARCHAR is mapped.
        if (++levels_.back().wordsInColumn != 2)
            return false;
        const char* type = SqliteColumnType(word);
        if (type == nullptr)
            return false;
        out_ += type;
        // The "(100)" is skipped whole, so its parenthesis never opens a level.
        if (EqualsNoCase(word, "VARCHAR"))
            SkipLength();
        return true;
    }

    // The "(n)" of VARCHAR(n): SQLite's TEXT has no length.
    void SkipLength() {
        const size_t open = NextSignificant(pos_ + 1);
        if (!IsSymbol(open, "("))
            return;
        const size_t number = NextSignificant(open + 1);
        const size_t close = NextSignificant(number + 1);
        if (!IsWholeNumber(number) || !IsSymbol(close, ")"))
            throw DbError("VARCHAR needs a length in parentheses");
        pos_ = close;
    }

    void Symbol(std::string_view symbol) {
        if (symbol == "(") {
            Level level;
            // Only the first top-level parenthesis of CREATE TABLE is the column list. Parentheses
            // nested inside it open levels without columnList, so their words are not counted.
            level.columnList = createTable_ && levels_.size() == 1;
            createTable_ = false; // only the first parenthesis holds the columns
            levels_.push_back(level);
        } else if (symbol == ")") {
            CloseLevel();
            return;
        } else if (symbol == ";") {
            // The pending LIMIT is written before the ";" itself. For example, "SELECT TOP 1 a
            // FROM t; SELECT b" becomes "SELECT a FROM t LIMIT 1; SELECT b".
            EndStatement();
            ResetStatement();
        } else if (symbol == "," && levels_.back().columnList) {
            levels_.back().wordsInColumn = 0;
        }
        // Two minus signs (or "/" then "*") must not run together into a comment.
        if (!out_.empty() &&
            ((symbol == "-" && out_.back() == '-') || (symbol == "*" && out_.back() == '/')))
            out_ += ' ';
        out_ += symbol;
    }

    void CloseLevel() {
        // A ")" with only the statement level open has no matching "(".
        if (levels_.size() == 1)
            throw DbError("Unbalanced parentheses in SQL statement");
        Level level = std::move(levels_.back());
        levels_.pop_back();
        AppendLimit(level);
        out_ += level.close;
    }

    void EndStatement() {
        // Reached at the end of the text or at a ";" while a "(" is still open.
        if (levels_.size() != 1)
            throw DbError("Unbalanced parentheses in SQL statement");
        AppendLimit(levels_.front());
    }

    // LIMIT goes after the level's last token, before any trailing blanks.
    void AppendLimit(Level& level) {
        if (level.limit.empty())
            return;
        // Trailing blanks stay after the LIMIT. For example, "... ORDER BY a " becomes "... ORDER
        // BY a LIMIT 2 ". In a subquery the LIMIT lands before the level's close text, which
        // CloseLevel appends afterwards.
        size_t end = out_.size();
        while (end > 0 && static_cast<unsigned char>(out_[end - 1]) <= ' ')
            --end;
        out_.insert(end, level.limit);
        level.limit.clear();
    }
};

} // namespace

// Each call uses a new translator, so no state carries between texts. Unsupported or unbalanced
// input throws DbError.
std::string TranslateJetSql(std::string_view jetSql) {
    return JetTranslator(jetSql).Run();
}

} // namespace quendra
