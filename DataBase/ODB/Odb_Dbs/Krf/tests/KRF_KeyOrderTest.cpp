// Searches by key in an index of each key type, against a model that orders
// the values as numbers, bytes or text by its own rules: the edge values of
// each type (the extremes, -1, 0, signed zeros, NaNs, equal prefixes of
// counted keys and text) among enough random ones that the index has inner
// pages.
#include "KRF_TestFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A key value as the field holds it, and its order by the model: -1, 0 or 1.
using Bytes = std::vector<std::uint8_t>;
using Order = int (*)(const Bytes&, const Bytes&);

template <class T>
T as(const Bytes& b)
{
    T v{};
    std::memcpy(&v, b.data(), sizeof v);
    return v;
}
template <class T>
Bytes bytesOf(T v)
{
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}
template <class T>
int numeric(const Bytes& a, const Bytes& b)
{
    const T x = as<T>(a);
    const T y = as<T>(b);
    if constexpr (std::is_floating_point_v<T>) {
        // Every NaN, whatever its sign and payload, is one key after +infinity.
        if (std::isnan(x) || std::isnan(y)) {
            return std::isnan(x) == std::isnan(y) ? 0 : std::isnan(x) ? 1 : -1;
        }
    }
    return x < y ? -1 : y < x ? 1 : 0;
}
int lexical(const Bytes& a, const Bytes& b)
{
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    const bool more = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
    return less ? -1 : more ? 1 : 0;
}
int caseless(const Bytes& a, const Bytes& b)
{
    Bytes la(a);
    Bytes lb(b);
    for (Bytes* s : {&la, &lb}) {
        for (std::uint8_t& c : *s) {
            c = std::uint8_t(std::tolower(c));
        }
    }
    return lexical(la, lb);
}

struct KeyKind {
    const char* name;
    int keyType;
    char letter;             // the field's type letter
    Order order;
    std::vector<Bytes> edges;  // stored first, in this order
    Bytes (*random)(std::mt19937&);
    // Values just beside `v` in the model's order (searched for, mostly
    // not stored): where an order that differs at an edge shows.
    std::vector<Bytes> (*beside)(const Bytes& v);
};

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }
Bytes randomText(std::mt19937& g)
{
    Bytes b(1 + g() % 10);
    for (std::uint8_t& c : b) {
        c = std::uint8_t("abcXYZ09_~"[g() % 10]);
    }
    return b;
}
Bytes randomBytes(std::mt19937& g)
{
    Bytes b(1 + g() % 11);
    for (std::uint8_t& c : b) {
        c = std::uint8_t(g() % 4 == 0 ? 0xFF : g() % 3);
    }
    return b;
}
template <class T>
Bytes randomNumber(std::mt19937& g)
{
    if constexpr (std::is_floating_point_v<T>) {
        return bytesOf(T(std::int32_t(g())) / T(1 << 20));
    } else {
        return bytesOf(T(g()));
    }
}
template <class T>
std::vector<Bytes> integerEdges()
{
    using L = std::numeric_limits<T>;
    using U = std::make_unsigned_t<T>;
    // The sign bit alone: values on either side of it, the two next to it
    // searched for (beside) but not stored.
    const U top = U(U(1) << (sizeof(T) * 8 - 1));
    return {bytesOf(T(L::min())), bytesOf(T(L::max())), bytesOf(T(0)), bytesOf(T(-1)), bytesOf(T(1)),
            bytesOf(T(U(top + 1))), bytesOf(T(U(top - 2)))};
}
template <class T>
std::vector<Bytes> floatEdges()
{
    using L = std::numeric_limits<T>;
    // A NaN stored early, so that the numbers after it are added beside it;
    // the NaNs of the other sign and of a signalling payload are the same key.
    Bytes negativeNaN = bytesOf(L::quiet_NaN());
    negativeNaN.back() |= 0x80;
    return {bytesOf(T(0)), bytesOf(L::quiet_NaN()), bytesOf(-L::infinity()), bytesOf(L::infinity()),
            bytesOf(L::lowest()), bytesOf(L::max()), bytesOf(L::denorm_min()), bytesOf(-L::denorm_min()),
            bytesOf(T(-1)), bytesOf(T(1)), negativeNaN, bytesOf(L::signaling_NaN())};
}
std::vector<Bytes> sixByteEdges()
{
    return {Bytes(6, 0), Bytes(6, 0xFF), Bytes{0, 0, 0, 0, 0, 1}, Bytes{0x80, 0, 0, 0, 0, 0}, Bytes{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
}
Bytes randomSix(std::mt19937& g)
{
    Bytes b(6);
    for (std::uint8_t& c : b) {
        c = std::uint8_t(g() % 3 == 0 ? 0x80 : g());
    }
    return b;
}

template <class T>
std::vector<Bytes> besideNumber(const Bytes& v)
{
    const T x = as<T>(v);
    if constexpr (std::is_floating_point_v<T>) {
        using L = std::numeric_limits<T>;
        return {bytesOf(std::nextafter(x, -L::infinity())), bytesOf(std::nextafter(x, L::infinity()))};
    } else {
        using U = std::make_unsigned_t<T>;
        return {bytesOf(T(U(x) - 1)), bytesOf(T(U(x) + 1))};
    }
}
std::vector<Bytes> besideBytes(const Bytes& v)
{
    Bytes longer0(v);
    longer0.push_back(0);
    Bytes longerFF(v);
    longerFF.push_back(0xFF);
    std::vector<Bytes> out{longer0, longerFF};
    if (v.size() > 1) {
        out.emplace_back(v.begin(), v.end() - 1);
    }
    return out;
}
std::vector<Bytes> besideText(const Bytes& v)
{
    Bytes longer(v);
    longer.push_back('a');
    Bytes upper(v);
    upper[0] = std::uint8_t(std::toupper(upper[0]));
    std::vector<Bytes> out{longer, upper};
    if (v.size() > 1) {
        out.emplace_back(v.begin(), v.end() - 1);
    }
    return out;
}
std::vector<Bytes> besideSix(const Bytes& v)
{
    Bytes up(v);
    Bytes down(v);
    up[5] = std::uint8_t(up[5] + 1);
    down[5] = std::uint8_t(down[5] - 1);
    return {up, down};
}

const std::vector<KeyKind>& kinds()
{
    static const std::vector<KeyKind> k = {
        {"Text", 0, 'S', lexical, {text("a"), text("ab"), text("abc"), text("b"), text("\xE9"), text("A")}, randomText, besideText},
        {"TextWithoutCase", 1, 'S', caseless, {text("ab"), text("AbC"), text("abd"), text("Z")}, randomText, besideText},
        {"Counted", 2, 'B', lexical,
         {Bytes{0}, Bytes{0, 0}, Bytes{0xFF}, Bytes{1, 2, 3}, Bytes{1, 2}, Bytes{1, 2, 3, 0}}, randomBytes, besideBytes},
        {"CountedOfType16", 16, 'B', lexical, {Bytes{0x80}, Bytes{0x7F}, Bytes{5, 5}, Bytes{5}}, randomBytes, besideBytes},
        {"Int32", 3, 'L', numeric<std::int32_t>, integerEdges<std::int32_t>(), randomNumber<std::int32_t>, besideNumber<std::int32_t>},
        {"Int32OfType5", 5, 'L', numeric<std::int32_t>, integerEdges<std::int32_t>(), randomNumber<std::int32_t>, besideNumber<std::int32_t>},
        {"UInt32", 23, 'L', numeric<std::uint32_t>, integerEdges<std::uint32_t>(), randomNumber<std::uint32_t>, besideNumber<std::uint32_t>},
        {"Int16", 4, 'H', numeric<std::int16_t>, integerEdges<std::int16_t>(), randomNumber<std::int16_t>, besideNumber<std::int16_t>},
        {"UInt16", 10, 'U', numeric<std::uint16_t>, integerEdges<std::uint16_t>(), randomNumber<std::uint16_t>, besideNumber<std::uint16_t>},
        {"Int8", 21, 'C', numeric<std::int8_t>, integerEdges<std::int8_t>(), randomNumber<std::int8_t>, besideNumber<std::int8_t>},
        {"UInt8", 22, 'C', numeric<std::uint8_t>, integerEdges<std::uint8_t>(), randomNumber<std::uint8_t>, besideNumber<std::uint8_t>},
        {"Float", 6, 'F', numeric<float>, floatEdges<float>(), randomNumber<float>, besideNumber<float>},
        {"Double", 7, 'D', numeric<double>, floatEdges<double>(), randomNumber<double>, besideNumber<double>},
        {"SixBytes", 9, 'M', lexical, sixByteEdges(), randomSix, besideSix},
    };
    return k;
}

class KrfKeyOrderTest : public ::testing::TestWithParam<std::size_t> {
protected:
    const KeyKind& kind() const { return kinds()[GetParam()]; }

    // One record: its key in index 1 (unique) and its number as a plain field.
    struct Fields {
        std::uint8_t value[64] = {};
        std::int32_t id = 0;
        KRF_FieldDesc f[3];
        // Read into: the text and byte fields offer their whole buffers.
        explicit Fields(const KeyKind& k) : Fields(k, Bytes{}, 0) { f[0].length = std::int16_t(sizeof value); }
        Fields(const KeyKind& k, const Bytes& key, std::int32_t number) : id(number)
        {
            std::memcpy(value, key.data(), key.size());
            const bool text = k.letter == 'S';
            const auto length = std::int16_t(text ? sizeof value : k.letter == 'B' ? key.size() : 0);
            f[0] = {std::uint8_t(k.letter), std::uint8_t(k.keyType), 'U', length, 1, value};
            f[1] = {'L', 'N', 'N', 4, 0, &id};
            f[2] = {'E', 0, 0, 0, 0, nullptr};
        }
    };

    // The key a search hands in: a counted key carries its length first.
    Bytes searchKey(const Bytes& v) const
    {
        Bytes k;
        if (kind().letter == 'B') {
            k.push_back(std::uint8_t(v.size()));
        }
        k.insert(k.end(), v.begin(), v.end());
        if (kind().letter == 'S') {
            k.push_back(0);
        }
        return k;
    }

    // The record a search in `mode` lands on, -1 for none.
    std::int32_t found(KRF_Context& ctx, const Bytes& v, int mode)
    {
        const Bytes k = searchKey(v);
        const int rc = KRF_FindKey(&ctx, 1, k.data(), char(kind().keyType), mode);
        if (rc < 0) {
            return -1;
        }
        Fields read(kind());
        EXPECT_EQ(KRF_ReadCurrent(&ctx, read.f), 0);
        return read.id;
    }

    TestSupport::TempDir m_dir{"krfkeys"};
};

TEST_P(KrfKeyOrderTest, SearchesLandWhereTheModelOrdersTheKey)
{
    const KeyKind& k = kind();
    const KRF_IndexDef defs[] = {{1, std::uint8_t(k.keyType), nullptr}, {0, 0, nullptr}};
    const std::string path = (m_dir / "keys.x01").string();
    std::uint8_t buffer[512];
    KRF_Context ctx;
    ASSERT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, defs), 0);
    ASSERT_EQ(KRF_SetSecurityLevel(&ctx, 0), 0);

    // Stored values, each with its record number; a value the model holds
    // equal to a stored one is refused by the unique index.
    const auto less = [&](const Bytes& a, const Bytes& b) { return k.order(a, b) < 0; };
    std::map<Bytes, std::int32_t, decltype(less)> model(less);
    std::mt19937 rng(7);
    std::vector<Bytes> values = k.edges;
    for (int i = 0; i < 1200; ++i) {
        values.push_back(k.random(rng));
    }
    for (const Bytes& v : values) {
        const bool known = model.count(v) != 0;
        Fields f(k, v, std::int32_t(model.size() + 1));
        const int rc = KRF_AddRecord(&ctx, f.f);
        if (known) {
            ASSERT_EQ(rc, KRF_FAILED) << "a key the model holds equal to a stored one";
        } else {
            ASSERT_EQ(rc, 0);
            model.emplace(v, f.id);
        }
    }
    if (k.keyType == 6 || k.keyType == 7) {
        // Minus zero is zero: the index holds it already.
        Fields f(k, k.keyType == 6 ? bytesOf(-0.0F) : bytesOf(-0.0), 9999);
        EXPECT_EQ(KRF_AddRecord(&ctx, f.f), KRF_FAILED);
    }
    const std::vector<std::pair<Bytes, std::int32_t>> stored(model.begin(), model.end());

    // The index in the model's order, first to last.
    std::vector<std::int32_t> walked;
    for (int rc = KRF_ReadSequential(&ctx, 1, 3); rc == 0; rc = KRF_ReadSequential(&ctx, 1, 1)) {
        Fields read(k);
        ASSERT_EQ(KRF_ReadCurrent(&ctx, read.f), 0);
        walked.push_back(read.id);
    }
    std::vector<std::int32_t> ordered;
    for (const auto& s : stored) {
        ordered.push_back(s.second);
    }
    ASSERT_EQ(walked, ordered);

    // Each stored value and those beside it: mode 1 (exactly), 3 (this
    // key or the next greater) and 5 (this key or the last smaller).
    std::vector<Bytes> probes;
    for (const auto& s : stored) {
        probes.push_back(s.first);
        for (Bytes& b : k.beside(s.first)) {
            probes.push_back(std::move(b));
        }
    }
    for (int i = 0; i < 300; ++i) {
        probes.push_back(k.random(rng));
    }
    if (k.keyType == 6 || k.keyType == 7) {
        probes.push_back(k.keyType == 6 ? bytesOf(-0.0F) : bytesOf(-0.0));
    }
    for (const Bytes& p : probes) {
        const auto at = std::lower_bound(stored.begin(), stored.end(), p,
                                         [&](const auto& s, const Bytes& v) { return k.order(s.first, v) < 0; });
        const bool equal = at != stored.end() && k.order(at->first, p) == 0;
        const std::int32_t next = at != stored.end() ? at->second : -1;
        const std::int32_t below = equal ? at->second : at != stored.begin() ? std::prev(at)->second : -1;
        ASSERT_EQ(found(ctx, p, 1), equal ? at->second : -1);
        ASSERT_EQ(found(ctx, p, 3), next);
        ASSERT_EQ(found(ctx, p, 5), below);
    }

    if (k.keyType == 6 || k.keyType == 7) {
        // The NaN-keyed record updated to a number, back to a NaN, then
        // deleted: each change finds its entry exactly and leaves the rest.
        const Bytes nan = k.edges[1];
        const Bytes tenth = k.keyType == 6 ? bytesOf(0.1F) : bytesOf(0.1);
        const std::int32_t id = model.at(nan);
        ASSERT_EQ(model.count(tenth), 0U);
        for (const Bytes& to : {tenth, nan}) {
            ASSERT_EQ(found(ctx, to == nan ? tenth : nan, 1), id);
            Fields f(k, to, id);
            ASSERT_EQ(KRF_UpdateCurrent(&ctx, f.f), 0);
            ASSERT_EQ(found(ctx, to, 1), id);
        }
        ASSERT_EQ(found(ctx, tenth, 1), -1);
        ASSERT_EQ(found(ctx, nan, 1), id);
        Fields f(k, nan, id);
        ASSERT_EQ(KRF_DeleteCurrent(&ctx, f.f), 0);
        ASSERT_EQ(found(ctx, nan, 1), -1);
        walked.clear();
        for (int rc = KRF_ReadSequential(&ctx, 1, 3); rc == 0; rc = KRF_ReadSequential(&ctx, 1, 1)) {
            Fields read(k);
            ASSERT_EQ(KRF_ReadCurrent(&ctx, read.f), 0);
            walked.push_back(read.id);
        }
        ordered.pop_back();  // the NaN, last
        ASSERT_EQ(walked, ordered);
    }
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
}

// A compound key's double segment is ordered as a double index is: NaNs
// among the numbers leave the index in the model's order (the double
// upwards, NaN last, then the number downwards), each record found by its
// whole key and each double's first record by the double alone.
TEST(KrfCompoundKeyOrderTest, ADoubleSegmentOrdersNaNsAfterEveryNumber)
{
    const KRF_KeySegment segments[] = {{7, 0, 0, 0}, {3, 1, 0, 1}, {31, 0, 0, 0}};
    const KRF_IndexDef defs[] = {{1, 8, segments}, {0, 0, nullptr}};
    TestSupport::TempDir dir{"krfcompound"};
    const std::string path = (dir / "keys.x01").string();
    std::uint8_t buffer[512];
    KRF_Context ctx;
    ASSERT_EQ(KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, defs), 0);
    ASSERT_EQ(KRF_SetSecurityLevel(&ctx, 0), 0);

    struct Row {
        double value = 0;
        std::int32_t number = 0;
        std::int32_t id = 0;
        KRF_FieldDesc f[4] = {{'D', 'N', 'N', 8, 0, &value}, {'L', 'N', 'N', 4, 0, &number},
                              {'X', 8, 'U', 0, 1, nullptr}, {'E', 0, 0, 0, 0, nullptr}};
    };
    // The model's order of (double, number): the double by numeric<double>,
    // the number downwards.
    using Key = std::pair<Bytes, std::int32_t>;
    const auto less = [](const Key& a, const Key& b) {
        const int c = numeric<double>(a.first, b.first);
        return c != 0 ? c < 0 : a.second > b.second;
    };
    std::map<Key, std::int32_t, decltype(less)> model(less);
    std::vector<Bytes> values = floatEdges<double>();
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        values.push_back(randomNumber<double>(rng));
    }
    std::int32_t next = 1;
    for (std::int32_t number : {2, 1}) {
        for (const Bytes& v : values) {
            const Key key{v, number};
            Row r;
            r.value = as<double>(v);
            r.number = number;
            const int rc = KRF_AddRecord(&ctx, r.f);
            if (model.count(key) != 0) {
                ASSERT_EQ(rc, KRF_FAILED) << "a key the model holds equal to a stored one";
            } else {
                ASSERT_EQ(rc, 0);
                model.emplace(key, next++);
            }
        }
    }

    std::vector<std::int32_t> walked;
    for (int rc = KRF_ReadSequential(&ctx, 1, 3); rc == 0; rc = KRF_ReadSequential(&ctx, 1, 1)) {
        Row read;
        ASSERT_EQ(KRF_ReadCurrent(&ctx, read.f), 0);
        const auto at = model.find(Key{bytesOf(read.value), read.number});
        ASSERT_NE(at, model.end());
        walked.push_back(at->second);
    }
    std::vector<std::int32_t> ordered;
    for (const auto& m : model) {
        ordered.push_back(m.second);
    }
    ASSERT_EQ(walked, ordered);

    // The search key: its length, the double, and the number when given.
    const auto find = [&](const Bytes& v, const std::int32_t* number, int mode) {
        Bytes k{std::uint8_t(number != nullptr ? 12 : 8)};
        k.insert(k.end(), v.begin(), v.end());
        if (number != nullptr) {
            const Bytes n = bytesOf(*number);
            k.insert(k.end(), n.begin(), n.end());
        }
        Row read;
        if (KRF_FindKey(&ctx, 1, k.data(), char(8), mode) < 0 || KRF_ReadCurrent(&ctx, read.f) != 0) {
            return Key{Bytes{}, -1};
        }
        return Key{bytesOf(read.value), read.number};
    };
    for (const auto& m : model) {
        const Key whole = find(m.first.first, &m.first.second, 1);
        ASSERT_EQ(numeric<double>(whole.first, m.first.first), 0);
        ASSERT_EQ(whole.second, m.first.second);
        const Key first = find(m.first.first, nullptr, 3);
        ASSERT_EQ(numeric<double>(first.first, m.first.first), 0);
        ASSERT_EQ(first.second, 2);
    }
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
}

INSTANTIATE_TEST_SUITE_P(KeyTypes, KrfKeyOrderTest, ::testing::Range<std::size_t>(0, kinds().size()),
                         [](const auto& info) { return std::string(kinds()[info.param].name); });

}  // namespace
