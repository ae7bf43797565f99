// A library of native routines for the external-routine tests: routines
// of several prototypes, a text routine answering null, and a routine
// taking the engine's callbacks. (Decorated names hold '@', which an ELF
// library cannot export: the linker takes it for a symbol version.)
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int g_entered = 0;
std::string g_text;

using PostEvent = void (*)(int map, int subtype);
using CreateMap = int (*)(int count, ...);
using AddReal = bool (*)(int map, const char* key, double value);
using AddString = bool (*)(int map, const char* key, const char* text);

PostEvent g_post = nullptr;
CreateMap g_create = nullptr;
AddReal g_addReal = nullptr;
AddString g_addString = nullptr;
int g_lowerCaseCalls = 0;

} // namespace

extern "C" {

double entered_count()
{
    return g_entered;
}

double add(double a, double b)
{
    g_entered++;
    return a + b;
}

// A text and a real, answering a text.
const char* label(const char* text, double number)
{
    g_entered++;
    char digits[64];
    std::snprintf(digits, sizeof digits, "%g", number);
    g_text = std::string(text) + "#" + digits;
    return g_text.c_str();
}

const char* repeat(const char* text, double times)
{
    g_entered++;
    g_text.clear();
    for (int i = 0; i < static_cast<int>(times); i++)
        g_text += text;
    return g_text.c_str();
}

double text_length(const char* text)
{
    g_entered++;
    return static_cast<double>(std::strlen(text));
}

// Each argument weighed by its position, so order mistakes show.
double weigh4(const char* a, double b, const char* c, double d)
{
    g_entered++;
    return static_cast<double>(std::strlen(a)) + 10.0 * b + 100.0 * static_cast<double>(std::strlen(c)) + 1000.0 * d;
}

double weigh16(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
               double a10, double a11, double a12, double a13, double a14, double a15, double a16)
{
    g_entered++;
    const double values[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16};
    double sum = 0.0;
    for (int i = 0; i < 16; i++)
        sum += values[i] * (i + 1);
    return sum;
}

const char* list5(double a, double b, double c, double d, double e)
{
    g_entered++;
    char text[128];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g,%g", a, b, c, d, e);
    g_text = text;
    return g_text.c_str();
}

const char* nothing()
{
    g_entered++;
    return nullptr;
}

void TestRegisterCallbacksHere(void* post, void* create, void* addReal, void* addString)
{
    g_post = reinterpret_cast<PostEvent>(post);
    g_create = reinterpret_cast<CreateMap>(create);
    g_addReal = reinterpret_cast<AddReal>(addReal);
    g_addString = reinterpret_cast<AddString>(addString);
}

void registercallbacks(void*, void*, void*, void*)
{
    g_lowerCaseCalls++;
}

double lower_case_calls()
{
    return g_lowerCaseCalls;
}

// Posts an event whose map holds what the four callbacks can put in it;
// answers the map id, or -1 without the callbacks.
double post_event(double value)
{
    g_entered++;
    if (g_post == nullptr || g_create == nullptr)
        return -1.0;
    int map = g_create(2, "value", value, static_cast<const char*>(nullptr), "name", 0.0, "posted");
    g_addReal(map, "extra", value * 2.0);
    g_addString(map, "from", "library");
    g_post(map, 75);
    return map;
}

} // extern "C"
