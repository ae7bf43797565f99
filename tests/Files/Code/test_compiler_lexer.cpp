// The compiler's first two phases: tokens with their byte positions, and
// the resolution of names, numbers and strings.
#include "CompilerTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using compiler_test::CompilerTest;
using compiler_test::Outcome;

// The tokens of a text as "kind:text@position" (text only where kept).
std::string Tokens(const char* text, bool* ok = nullptr)
{
    CCode code(text, false);
    TokenList tokens;
    bool lexed = Code_Phase1_Tokenize(&code, &tokens);
    if (ok != nullptr)
        *ok = lexed;
    std::string out;
    for (const Token& token : tokens) {
        if (!out.empty())
            out += " ";
        out += std::to_string(token.kind);
        if (!token.text.empty())
            out += ":" + token.text;
        out += "@" + std::to_string(token.position);
    }
    Code_Phase1_FreeTokens(&tokens);
    ScriptError.ErrorPending = false;
    return out;
}

TEST(CompilerLexer, TokenTable)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        // A line comment at the very end needs no line end.
        {"a=1//c", "0:a@0 101@1 1:1@2 -2@9"},
        {"a // c\nb", "0:a@0 0:b@7 -2@11"},
        {"a // c\r\nb", "0:a@0 0:b@8 -2@12"},
        // The search for the end of a block comment starts at its star.
        {"/*/ a", "0:a@4 -2@8"},
        {"/**/a/* x */b", "0:a@4 0:b@12 -2@16"},
        // A comment that never closes runs to the end, two bytes beyond.
        {"a /* never", "0:a@0 -2@15"},
        // Strings: no escapes, the other quote and backslashes are plain.
        {"\"it's\"", "2:it's@1 -2@9"},
        {"'say \"hi\"'", "2:say \"hi\"@1 -2@13"},
        {"'a\\b'", "2:a\\b@1 -2@8"},
        {"\"a\nb\"", "2:a\nb@1 -2@8"},
        {"\"\"", "2@1 -2@5"},
        // A string that never closes keeps two of the three blanks after
        // the text, and is no error.
        {"\"abc", "2:abc  @1 -2@7"},
        // Numbers: no sign, no exponent, at most one point.
        {"$FF $ $x", "1:$FF@0 1:$@4 1:$@6 0:x@7 -2@11"},
        {".5 1. 1.2.3", "1:.5@0 1:1.@3 1:1.2@6 1:.3@9 -2@14"},
        {"2e5", "1:2@0 0:e5@1 -2@6"},
        {"-1", "211@0 1:1@1 -2@5"},
        {"a.b", "0:a@0 112@1 0:b@2 -2@6"},
        // Keywords are exact and case-sensitive.
        {"If BEGIN begin { end }", "0:If@0 0:BEGIN@3 11:begin@9 11@15 12:end@17 12@21 -2@25"},
        {"if then else while do for until repeat exit break continue with return switch case default var globalvar",
         "13:if@0 14:then@3 15:else@8 16:while@13 17:do@19 18:for@22 19:until@26 20:repeat@32 21:exit@39 "
         "22:break@44 23:continue@50 24:with@59 25:return@64 26:switch@71 27:case@78 28:default@83 29:var@91 "
         "30:globalvar@95 -2@107"},
        {"and && or || not ! div mod % xor ^^",
         "201:and@0 201@4 202:or@7 202@10 203:not@13 203@17 214:div@19 215:mod@23 215@27 216:xor@29 216@33 -2@38"},
        {"_a1 b_2 andy", "0:_a1@0 0:b_2@4 0:andy@8 -2@15"},
        // Two-character operators before one-character ones.
        {":= = == <> != += -= *= /= |= &= ^= <= >= << >>",
         "101@0 101@3 206@5 207@8 207@11 102@14 103@17 104@20 105@23 114@26 115@29 116@32 205@35 208@38 221@41 "
         "222@44 -2@49"},
        {"()[];,.:<+>-*/|&^~!%{}",
         "106@0 107@1 110@2 111@3 108@4 109@5 112@6 113@7 204@8 210@9 209@10 211@11 212@12 213@13 217@14 218@15 "
         "219@16 220@17 203@18 215@19 11@20 12@21 -2@25"},
        {"a<<=b", "0:a@0 221@1 101@3 0:b@4 -2@8"},
        // Bytes from 0x80 up and control bytes separate tokens like blanks.
        {"a\xC3\xA9"
         "b",
         "0:a@0 0:b@3 -2@7"},
        {"a\tb\x01"
         "c",
         "0:a@0 0:b@2 0:c@4 -2@8"},
        {"", "-2@3"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(Tokens(c.text, &ok), c.tokens) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(CompilerLexer, AMissingTextIsAnEmptyOne)
{
    EXPECT_EQ(Tokens(nullptr), "-2@3");
}

TEST(CompilerLexer, SymbolsThatStartNoTokenAreErrorsAtTheirColumn)
{
    struct Case
    {
        const char* text;
        int line;
        int column;
    };
    const Case cases[] = {
        {"a = #", 1, 5},
        {"a = 1 ? 2", 1, 7},
        {"a = 1\n  b = \\", 2, 7},
        {"@", 1, 1},
    };
    for (const Case& c : cases) {
        Outcome outcome = compiler_test::Parse(c.text);
        EXPECT_FALSE(outcome.ok) << c.text;
        EXPECT_EQ(outcome.message, "Unexpected symbol.") << c.text;
        EXPECT_EQ(outcome.line, c.line) << c.text;
        EXPECT_EQ(outcome.column, c.column) << c.text;
    }
    // Inside strings and comments they are plain bytes.
    bool ok = false;
    EXPECT_EQ(Tokens("'#' // #\n /* ? */", &ok), "2:#@1 -2@20");
    EXPECT_TRUE(ok);
}

TEST(CompilerLexer, ABadSymbolEndsTheTokenList)
{
    bool ok = true;
    EXPECT_EQ(Tokens("a # b", &ok), "0:a@0 -1@2");
    EXPECT_FALSE(ok);
}

TEST(CompilerLexer, WordsUpTo511BytesAreTokens)
{
    std::string longest = "v" + std::string(510, 'a');
    bool ok = false;
    std::string tokens = Tokens(longest.c_str(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(tokens, "0:" + longest + "@0 -2@514");

    std::string tooLong = "x = " + longest + "b";
    Outcome outcome = compiler_test::Parse(tooLong.c_str());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "Word too long (more than 511 bytes).");
    EXPECT_EQ(outcome.column, 5);

    // Strings and numbers have no such bound.
    std::string text = "'" + std::string(5000, 's') + "' " + std::string(600, '7');
    EXPECT_TRUE(compiler_test::ParseExpr(text.c_str()).ok);
}

// ---------------------------------------------------------------------------
// Resolution
// ---------------------------------------------------------------------------

// The resolved tokens as "kind:what", where what is the constant, the
// function's or the variable's name.
std::string Resolved(const char* text, bool* ok = nullptr)
{
    CCode code(text, false);
    TokenList tokens;
    ResolvedTokenList resolved;
    bool done = Code_Phase1_Tokenize(&code, &tokens) && Code_Phase2_Resolve(&code, tokens, &resolved);
    if (ok != nullptr)
        *ok = done;
    std::string out;
    for (const ResolvedToken& token : resolved) {
        if (!out.empty())
            out += " ";
        out += std::to_string(token.kind);
        if (token.kind == TOKEN_CONSTANT)
            out += ":" + compiler_test::ValueText(token.constant);
        else if (token.kind == TOKEN_FUNCTION)
            out += ":" + compiler_test::FunctionName(token.id);
        else if (token.kind == TOKEN_VARIABLE)
            out += std::string(":") + Code_Variable_GetName(token.id);
    }
    Code_Phase1_FreeTokens(&tokens);
    Code_Phase2_FreeTokens(&resolved);
    ScriptError.ErrorPending = false;
    return out;
}

TEST_F(CompilerTest, NumbersAndStringsResolveToConstants)
{
    struct Case
    {
        const char* text;
        const char* resolved;
    };
    const Case cases[] = {
        {"$FF", "5:255 -2"},   {"$", "5:0 -2"},        {"$ff10", "5:65296 -2"},     {".5", "5:0.5 -2"},
        {"1.", "5:1 -2"},      {"1.2", "5:1.2 -2"},    {"007", "5:7 -2"},           {"'ab'", "5:\"ab\" -2"},
        {"\"\"", "5:\"\" -2"}, {"2e5", "5:2 7:e5 -2"}, {"1 ; 2", "5:1 108 5:2 -2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolved(c.text), c.resolved) << c.text;

    // The fraction adds digit times a scale that falls by ten each time.
    CCode code("1.2.3", true);
    TokenList tokens;
    ResolvedTokenList resolved;
    ASSERT_TRUE(Code_Phase1_Tokenize(&code, &tokens));
    ASSERT_TRUE(Code_Phase2_Resolve(&code, tokens, &resolved));
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_DOUBLE_EQ(resolved[0].constant.real, 1.2);
    EXPECT_DOUBLE_EQ(resolved[1].constant.real, 0.3);
    EXPECT_EQ(resolved[1].position, 3);
    Code_Phase1_FreeTokens(&tokens);
    Code_Phase2_FreeTokens(&resolved);

    EXPECT_EQ(Code_Phase2_NumberValue("123456789012"), 123456789012.0);
    EXPECT_EQ(Code_Phase2_NumberValue("$FFFFFFFF"), 4294967295.0);
}

TEST_F(CompilerTest, NamesResolveAsFunctionAssetConstantThenVariable)
{
    struct Case
    {
        const char* text;
        const char* resolved;
    };
    const Case cases[] = {
        // A name followed by "(" is a function.
        {"two(1, 2)", "6:two 106 5:1 109 5:2 107 -2"},
        {"f ()", "6:f 106 107 -2"},
        // An object name is a Real constant: its index.
        {"obj_wall obj_player", "5:3 5:0 -2"},
        // Named constants: the built-in ones and the game's.
        {"self other noone global greeting", "5:-1 5:-2 5:-4 5:-5 5:\"hi\" -2"},
        // Anything else is a variable, built-in or user.
        {"x hspeed my_score", "7:x 7:hspeed 7:my_score -2"},
        // Without "(" a function's name is a plain variable.
        {"f x two", "7:f 7:x 7:two -2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolved(c.text), c.resolved) << c.text;

    // A function name wins over a constant of the same name; without "("
    // the constant wins over a variable.
    Code_Constant_AddReal("two", 2);
    EXPECT_EQ(Resolved("two(1, 2) two"), "6:two 106 5:1 109 5:2 107 5:2 -2");

    // Variable ids: built-ins by their index, user names from 100000 on,
    // the same id for the same name.
    CCode code("x my_score my_score", false);
    TokenList tokens;
    ResolvedTokenList resolved;
    ASSERT_TRUE(Code_Phase1_Tokenize(&code, &tokens));
    ASSERT_TRUE(Code_Phase2_Resolve(&code, tokens, &resolved));
    EXPECT_EQ(resolved[0].id, 0);
    EXPECT_GE(resolved[1].id, VARIABLE_ID_USER_BASE);
    EXPECT_EQ(resolved[2].id, resolved[1].id);
    EXPECT_EQ(resolved[2].position, 11);
    Code_Phase1_FreeTokens(&tokens);
    Code_Phase2_FreeTokens(&resolved);
}

TEST_F(CompilerTest, AnUnknownFunctionStopsResolutionAtItsName)
{
    bool ok = true;
    EXPECT_EQ(Resolved("a = 1; foo(2)", &ok), "7:a 101 5:1 108 -1");
    EXPECT_FALSE(ok);

    struct Case
    {
        const char* text;
        const char* message;
        int column;
    };
    const Case cases[] = {
        {"a = 1; foo(2)", "Unknown function or script: foo", 8},
        {"obj_wall(1)", "Unknown function or script: obj_wall", 1},
        {"a = F(1)", "Unknown function or script: F", 5},
    };
    for (const Case& c : cases) {
        Outcome outcome = compiler_test::Parse(c.text);
        EXPECT_FALSE(outcome.ok) << c.text;
        EXPECT_EQ(outcome.message, c.message) << c.text;
        EXPECT_EQ(outcome.column, c.column) << c.text;
    }
}

} // namespace
