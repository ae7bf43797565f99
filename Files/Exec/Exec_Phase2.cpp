// Phase 2 of the compiler: every identifier, number and string of the token
// list becomes a function, a variable or a constant.
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Variable/Store/Variable_Names.h"

#include <string>

namespace {

int32_t DigitValue(char c)
{
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - '0';
}

// A name followed by "(": the function or script it calls.
bool ResolveFunction(const CCode* code, const Token& token, ResolvedToken* out)
{
    int32_t id = FUNCTION_ID_NONE;
    if (!FindFunctionId(token.text.c_str(), &id)) {
        out->kind = TOKEN_BAD_SYMBOL;
        std::string message = "Unknown function or script: " + token.text;
        Code_ReportCompileError(code, token.position, message.c_str());
        return false;
    }
    out->kind = TOKEN_FUNCTION;
    out->id = id;
    return true;
}

// Any other name: an asset or a named constant, else a variable (added to
// the variable names when it is new, so a plain name is never an error).
void ResolveName(const Token& token, ResolvedToken* out)
{
    ScriptValue value;
    if (Code_Constant_Resolve(token.text.c_str(), &value)) {
        out->kind = TOKEN_CONSTANT;
        out->constant = value;
        return;
    }
    ReleaseValue(&value);
    out->kind = TOKEN_VARIABLE;
    out->id = Code_Variable_GetId(token.text.c_str());
}

} // namespace

double Code_Phase2_NumberValue(const std::string& text)
{
    double value = 0;
    double scale = 1;
    bool hex = false;
    bool fraction = false;
    for (char c : text) {
        if (c == '$') {
            hex = true;
        } else if (c == '.') {
            fraction = true;
        } else if (hex) {
            value = value * 16 + DigitValue(c);
        } else if (fraction) {
            scale /= 10;
            value += DigitValue(c) * scale;
        } else {
            value = value * 10 + DigitValue(c);
        }
    }
    return value;
}

bool Code_Phase2_Resolve(const CCode* code, const TokenList& tokens, ResolvedTokenList* resolved)
{
    ScriptError.ErrorPending = false;
    Code_Phase2_FreeTokens(resolved);
    resolved->reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); i++) {
        const Token& token = tokens[i];
        ResolvedToken& out = resolved->emplace_back();
        out.kind = token.kind;
        out.position = token.position;
        switch (token.kind) {
        case TOKEN_IDENTIFIER:
            if (i + 1 < tokens.size() && tokens[i + 1].kind == TOKEN_OPEN) {
                if (!ResolveFunction(code, token, &out))
                    return false;
            } else {
                ResolveName(token, &out);
            }
            break;
        case TOKEN_NUMBER:
            out.kind = TOKEN_CONSTANT;
            out.constant = MakeReal(Code_Phase2_NumberValue(token.text));
            break;
        case TOKEN_STRING:
            out.kind = TOKEN_CONSTANT;
            out.constant = MakeString(token.text.c_str());
            break;
        default:
            break;
        }
    }
    return true;
}

void Code_Phase2_FreeTokens(ResolvedTokenList* resolved)
{
    for (ResolvedToken& token : *resolved)
        ReleaseValue(&token.constant);
    resolved->clear();
}
