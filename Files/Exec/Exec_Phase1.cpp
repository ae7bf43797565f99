// Phase 1 of the compiler: the source text into tokens with byte positions.
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_Object.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// Cuts a source text into tokens, each with a kind, a byte offset and, where the later phases need
// it, its text. Code_Phase1_Tokenize drives a Lexer, whose NextToken skips blanks and comments,
// picks a reader from the next byte and moves m_read past what was read. Words are looked up in
// the keyword table and symbols in the two operator tables, so spellings such as begin and { come
// out as one kind. A finished list ends with an end-of-code token, which the parser relies on; the
// first error is reported and stops the run.
struct Keyword
{
    const char* word;
    int32_t kind;
};

// Compared byte for byte, so If and IF are plain identifiers.
constexpr Keyword KEYWORDS[] = {
    {"begin", TOKEN_BEGIN},       {"end", TOKEN_END},         {"if", TOKEN_IF},         {"then", TOKEN_THEN},
    {"else", TOKEN_ELSE},         {"while", TOKEN_WHILE},     {"do", TOKEN_DO},         {"for", TOKEN_FOR},
    {"until", TOKEN_UNTIL},       {"repeat", TOKEN_REPEAT},   {"exit", TOKEN_EXIT},     {"break", TOKEN_BREAK},
    {"continue", TOKEN_CONTINUE}, {"with", TOKEN_WITH},       {"return", TOKEN_RETURN}, {"switch", TOKEN_SWITCH},
    {"case", TOKEN_CASE},         {"default", TOKEN_DEFAULT}, {"var", TOKEN_VAR},       {"globalvar", TOKEN_GLOBALVAR},
    {"and", TOKEN_AND},           {"or", TOKEN_OR},           {"not", TOKEN_NOT},       {"div", TOKEN_DIV},
    {"mod", TOKEN_MOD},           {"xor", TOKEN_XOR},
};

struct Operator2
{
    char first;
    char second;
    int32_t kind;
};

// No pair occurs twice, so the order of the rows does not matter.
constexpr Operator2 OPERATORS2[] = {
    {':', '=', TOKEN_ASSIGN},        {'+', '=', TOKEN_ASSIGN_PLUS},
    {'-', '=', TOKEN_ASSIGN_MINUS},  {'*', '=', TOKEN_ASSIGN_TIMES},
    {'/', '=', TOKEN_ASSIGN_DIVIDE}, {'|', '=', TOKEN_ASSIGN_OR},
    {'&', '=', TOKEN_ASSIGN_AND},    {'^', '=', TOKEN_ASSIGN_XOR},
    {'&', '&', TOKEN_AND},           {'|', '|', TOKEN_OR},
    {'^', '^', TOKEN_XOR},           {'<', '=', TOKEN_LESS_EQUAL},
    {'=', '=', TOKEN_EQUAL},         {'!', '=', TOKEN_NOT_EQUAL},
    {'<', '>', TOKEN_NOT_EQUAL},     {'>', '=', TOKEN_GREATER_EQUAL},
    {'<', '<', TOKEN_SHIFT_LEFT},    {'>', '>', TOKEN_SHIFT_RIGHT},
};

struct Operator1
{
    char symbol;
    int32_t kind;
};

// A lone = gets the same kind as :=, and the parser decides from its place whether it assigns or
// compares.
constexpr Operator1 OPERATORS1[] = {
    {'{', TOKEN_BEGIN},         {'}', TOKEN_END},       {'=', TOKEN_ASSIGN},  {'(', TOKEN_OPEN},
    {')', TOKEN_CLOSE},         {';', TOKEN_SEMICOLON}, {',', TOKEN_COMMA},   {'[', TOKEN_OPEN_BRACKET},
    {']', TOKEN_CLOSE_BRACKET}, {'.', TOKEN_DOT},       {':', TOKEN_COLON},   {'!', TOKEN_NOT},
    {'<', TOKEN_LESS},          {'>', TOKEN_GREATER},   {'+', TOKEN_PLUS},    {'-', TOKEN_MINUS},
    {'*', TOKEN_TIMES},         {'/', TOKEN_DIVIDE},    {'%', TOKEN_MOD},     {'|', TOKEN_BIT_OR},
    {'&', TOKEN_BIT_AND},       {'^', TOKEN_BIT_XOR},   {'~', TOKEN_BIT_NOT},
};

// Tests the ASCII ranges directly, so the result does not depend on the locale.
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The lexer over one text. The text is followed by three blanks, as a
// string that never closes keeps two of them.
class Lexer
{
public:
    // The length is taken before the blanks are added and relies on m_text being declared ahead of
    // m_length: x=1 gives 3 + 3 = 6.
    explicit Lexer(const char* text) : m_text(text), m_length(static_cast<int32_t>(m_text.size()) + 3)
    {
        m_text += "   ";
    }

    // One token at the read position, after blanks and comments.
    Token NextToken();

private:
    void SkipBlanksAndComments();
    Token ReadWord();
    Token ReadNumber();
    Token ReadHex();
    Token ReadString();
    bool ReadOperator2(Token* token);
    bool ReadOperator1(Token* token);

    // Copies the text, so a token stays valid after the lexer and its buffer are gone.
    static Token MakeToken(int32_t kind, std::string_view text, int32_t position)
    {
        return Token{kind, std::string(text), position};
    }

    std::string_view Slice(int32_t start, int32_t end) const
    {
        return std::string_view(m_text).substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    }

    // Answers 0 past the end, which no letter, digit or operator test accepts, so the readers can
    // look one byte ahead and their loops stop there.
    char At(int32_t p) const { return p < m_length ? m_text[static_cast<size_t>(p)] : '\0'; }

    std::string m_text;
    int32_t m_length; // the text and its three blanks
    int32_t m_read = 0;
};

// Loops because blanks and comments can follow one another in any order.
void Lexer::SkipBlanksAndComments()
{
    for (;;) {
        // Control bytes, blanks and every byte from 0x80 up separate tokens.
        while (m_read < m_length && static_cast<signed char>(m_text[static_cast<size_t>(m_read)]) <= 32)
            m_read++;
        if (At(m_read) == '/' && At(m_read + 1) == '/') {
            while (m_read < m_length && At(m_read) != '\r' && At(m_read) != '\n')
                m_read++;
            // Steps over one line-end byte; the line feed of a CR LF pair then goes as a blank.
            if (m_read < m_length)
                m_read++;
            continue;
        }
        if (At(m_read) == '/' && At(m_read + 1) == '*') {
            // The search for the closing pair starts at the opening star,
            // so "/*/" closes itself. One that never closes runs to the end.
            int32_t p = m_read + 1;
            while (p + 1 < m_length && !(At(p) == '*' && At(p + 1) == '/'))
                p++;
            // Any read position from m_length up counts as the end, so overshooting it here is
            // harmless.
            m_read = p + 1 < m_length ? p + 2 : m_length + 2;
            continue;
        }
        return;
    }
}

Token Lexer::NextToken()
{
    SkipBlanksAndComments();
    if (m_read >= m_length)
        return MakeToken(TOKEN_END_OF_CODE, {}, m_read);
    char c = At(m_read);
    if (IsLetter(c))
        return ReadWord();
    // A point starts a number only when a digit follows, as in .5; otherwise it is left for the
    // operator table.
    if (IsDigit(c) || (c == '.' && IsDigit(At(m_read + 1))))
        return ReadNumber();
    if (c == '$')
        return ReadHex();
    if (c == '"' || c == '\'')
        return ReadString();
    Token token;
    // Pairs are tried first, otherwise <= would come out as < and =.
    if (ReadOperator2(&token) || ReadOperator1(&token))
        return token;
    token = MakeToken(TOKEN_BAD_SYMBOL, {}, m_read);
    m_read++;
    return token;
}

// Takes the whole run of letters and digits before the lookup, so ending is one identifier and not
// the keyword end with a rest.
Token Lexer::ReadWord()
{
    int32_t start = m_read;
    while (IsLetter(At(m_read)) || IsDigit(At(m_read)))
        m_read++;
    std::string_view word = Slice(start, m_read);
    for (const Keyword& keyword : KEYWORDS)
        if (word == keyword.word)
            return MakeToken(keyword.kind, word, start);
    return MakeToken(TOKEN_IDENTIFIER, word, start);
}

// Takes at most one point: 1.2.3 gives 1.2 and then .3. A point without digits after it is taken
// too, so 12.x gives 12. and x with no dot token between them.
Token Lexer::ReadNumber()
{
    int32_t start = m_read;
    bool point = false;
    for (;; m_read++) {
        char c = At(m_read);
        if (c == '.' && !point)
            point = true;
        else if (!IsDigit(c))
            break;
    }
    return MakeToken(TOKEN_NUMBER, Slice(start, m_read), start);
}

// The $ stays in the text because Code_Phase2_NumberValue switches to base 16 on it: $1F becomes 1
// * 16 + 15 = 31. A lone $ passes and counts as 0.
Token Lexer::ReadHex()
{
    int32_t start = m_read++;
    while (IsHexDigit(At(m_read)))
        m_read++;
    return MakeToken(TOKEN_NUMBER, Slice(start, m_read), start);
}

// The position is that of the first byte after the quote. For an opening quote and ab that never
// close, m_length is 3 + 3 = 6 and end stops at 5, so the text is ab and two blanks.
Token Lexer::ReadString()
{
    char quote = At(m_read);
    int32_t start = m_read + 1;
    // No escapes: the next byte equal to the opening quote closes it. One
    // that never closes ends before the last of the three blanks.
    int32_t end = start;
    while (end < m_length - 1 && At(end) != quote)
        end++;
    m_read = At(end) == quote && end < m_length - 1 ? end + 1 : end;
    return MakeToken(TOKEN_STRING, Slice(start, end), start);
}

bool Lexer::ReadOperator2(Token* token)
{
    if (m_read + 1 >= m_length)
        return false;
    for (const Operator2& op : OPERATORS2) {
        if (At(m_read) == op.first && At(m_read + 1) == op.second) {
            *token = MakeToken(op.kind, {}, m_read);
            m_read += 2;
            return true;
        }
    }
    return false;
}

bool Lexer::ReadOperator1(Token* token)
{
    for (const Operator1& op : OPERATORS1) {
        if (At(m_read) == op.symbol) {
            *token = MakeToken(op.kind, {}, m_read);
            m_read++;
            return true;
        }
    }
    return false;
}

} // namespace

// Works without a code object too: the error then counts as one in statement code with an empty
// text.
void Code_ReportCompileError(const CCode* code, int32_t position, const char* message)
{
    bool statements = code == nullptr || code->kind == CODE_KIND_STATEMENTS;
    SetCompileError(code != nullptr ? code->GetText() : "", statements, position, message);
}

// On failure the list keeps the tokens read so far, with the offending one last.
bool Code_Phase1_Tokenize(const CCode* code, TokenList* tokens)
{
    ScriptError.ErrorPending = false;
    tokens->clear();
    // A missing text lexes as an empty one: the parser needs its EndOfCode.
    Lexer lexer(code != nullptr ? code->GetText() : "");
    for (;;) {
        tokens->push_back(lexer.NextToken());
        const Token& token = tokens->back();
        if (token.kind == TOKEN_BAD_SYMBOL) {
            Code_ReportCompileError(code, token.position, "Unexpected symbol.");
            return false;
        }
        if (token.kind == TOKEN_END_OF_CODE)
            return true;
        // Keywords, numbers and strings are not held to this limit.
        if (token.kind == TOKEN_IDENTIFIER && token.text.size() > static_cast<size_t>(COMPILER_WORD_MAX)) {
            Code_ReportCompileError(code, token.position, "Word too long (more than 511 bytes).");
            return false;
        }
    }
}

// clear alone would keep the capacity, so the list is also asked to give its memory back.
void Code_Phase1_FreeTokens(TokenList* tokens)
{
    tokens->clear();
    tokens->shrink_to_fit();
}
