// tests/unit/platform/text/cp932_windows_test.cpp -- our code page 932 decoder against Windows' own
// reading of every single byte and every pair of bytes, pinned in cp932_windows.txt
//
// The reading rules are shared by all three builds (platform/text/cp932_reading.h), so comparing
// the builds cannot catch a fault in them; this table is the system's MultiByteToWideChar(932)
// alone, read under Wine by tests/windows/cp932_table.sh. The pinned table is what the game
// must do: how a string splits into characters pair by pair, what bad bytes become, and (as one
// hash a first byte) which character each pair is.
//
// Windows since Vista reads bad bytes as the default character when no flag says otherwise, as
// Wine does and as here; Windows XP and earlier dropped them (MultiByteToWideChar's
// documentation). The game follows the newer Windows.
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Units = std::u32string;

constexpr char32_t WINDOWS_DEFAULT_CHARACTER = 0x30FB;   // what code page 932 gives for what it lacks

// What one pair gives by the table: two singles in turn ("split"), given units, or one
// character of its own that is not the default one (its value is in the row hash only).
struct Pair {
    enum Kind { Character, Split, Given } kind = Character;
    Units units;
};

struct Table {
    std::array<Units, 256> singles;
    std::array<uint64_t, 256> rowHash{};
    std::array<std::array<Pair, 256>, 256> pairs;
    int rows = 0;
};

Units ParseUnits(std::istringstream& in) {
    Units units;
    std::string word;
    while (in >> word) {
        if (word != "-") units += char32_t(std::stoul(word, nullptr, 16));
    }
    return units;
}

void ParseRange(const std::string& range, int& first, int& last) {
    first = std::stoi(range.substr(0, 2), nullptr, 16);
    last = std::stoi(range.substr(3, 2), nullptr, 16);
}

Table ReadTable() {
    Table table;
    std::ifstream file(SOURCE_DIR "/tests/unit/platform/text/cp932_windows.txt");
    EXPECT_TRUE(file) << "no cp932_windows.txt";
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string what, a, b;
        if (!(in >> what) || what[0] == '#') continue;
        int first = 0, last = 0;
        if (what == "byte") {
            in >> a >> b;
            ParseRange(a, first, last);
            bool counting = b.back() == '+';
            char32_t c = char32_t(std::stoul(b, nullptr, 16));
            for (int i = first; i <= last; ++i) {
                if (b == "-") table.singles[i].clear();
                else table.singles[i] = Units(1, counting ? c + char32_t(i - first) : c);
            }
        } else if (what == "row") {
            in >> a >> b;
            table.rowHash[std::stoi(a, nullptr, 16)] = std::stoull(b, nullptr, 16);
            ++table.rows;
        } else if (what == "pair") {
            in >> a >> b;
            int lead = std::stoi(a, nullptr, 16);
            ParseRange(b, first, last);
            std::string rest;
            std::getline(in, rest);
            std::istringstream units(rest);
            Pair pair;
            if (rest == " split") {
                pair.kind = Pair::Split;
            } else {
                pair.kind = Pair::Given;
                pair.units = ParseUnits(units);
            }
            for (int t = first; t <= last; ++t) table.pairs[lead][t] = pair;
        } else {
            ADD_FAILURE() << "cp932_windows.txt: unknown line " << line;
        }
    }
    return table;
}

const Table& Windows() {
    static const Table table = ReadTable();
    return table;
}

Units Decode(const unsigned char* bytes, size_t count) {
    char32_t out[4];
    size_t n = platform::DecodeCp932(reinterpret_cast<const char*>(bytes), count, out, 4);
    return Units(out, n);
}

std::string Shown(const Units& units) {
    std::string text;
    char hex[12];
    for (char32_t c : units) {
        std::snprintf(hex, sizeof hex, " U+%04X", unsigned(c));
        text += hex;
    }
    return text.empty() ? " nothing" : text;
}

uint64_t RowHash(const std::array<Units, 256>& row) {
    uint64_t h = 0xCBF29CE484222325ull;
    auto feed = [&h](unsigned byte) { h = (h ^ byte) * 0x100000001B3ull; };
    for (const Units& units : row) {
        for (char32_t u : units) {
            feed(u & 0xFF);
            feed((u >> 8) & 0xFF);
        }
        feed(0xFF);
        feed(0xFF);
    }
    return h;
}

TEST(CodePage932Windows, TableIsWhole) {
    EXPECT_EQ(Windows().rows, 256);
}

TEST(CodePage932Windows, EverySingleByteAsWindowsReadsIt) {
    for (int b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        EXPECT_EQ(Decode(&byte, 1), Windows().singles[b])
            << std::hex << "byte " << b << ": Windows gives" << Shown(Windows().singles[b]) << ", ours"
            << Shown(Decode(&byte, 1));
    }
}

// Each pair splits (or not) as Windows splits it and gives what Windows gives; where the table
// holds only the row's hash, a row whose characters differ is named with its hash.
TEST(CodePage932Windows, EveryPairAsWindowsReadsIt) {
    const Table& windows = Windows();
    int faults = 0;
    for (int first = 0; first < 256; ++first) {
        const int faultsBefore = faults;
        std::array<Units, 256> row;
        for (int t = 0; t < 256; ++t) {
            const unsigned char bytes[2] = {static_cast<unsigned char>(first), static_cast<unsigned char>(t)};
            row[t] = Decode(bytes, 2);
            const Pair& pair = windows.pairs[first][t];
            bool ok = true;
            std::string expected;
            if (pair.kind == Pair::Split) {
                Units both = windows.singles[first] + windows.singles[t];
                ok = row[t] == both;
                expected = Shown(both) + " (each byte on its own)";
            } else if (pair.kind == Pair::Given) {
                ok = row[t] == pair.units;
                expected = Shown(pair.units);
            } else {
                ok = row[t].size() == 1 && row[t][0] != WINDOWS_DEFAULT_CHARACTER;
                expected = " one character of the code page's table";
            }
            if (!ok && ++faults <= 20) {
                ADD_FAILURE() << std::hex << "pair " << first << " " << t << ": Windows gives" << expected
                              << ", ours" << Shown(row[t]);
            }
        }
        if (faults > faultsBefore) continue;   // the pair named already says what differs
        EXPECT_EQ(RowHash(row), windows.rowHash[first])
            << std::hex << "the characters of the pairs " << first << " 00 .. " << first
            << " ff differ from Windows' (cp932_windows.txt's row hash)";
    }
    EXPECT_EQ(faults, 0) << "pairs read otherwise than Windows reads them (the first 20 shown)";
}

// A longer string reads pair by pair: a split pair's second byte starts the next character.
TEST(CodePage932Windows, StringsReadPairByPair) {
    const Table& windows = Windows();
    const unsigned char lead = 0x82, nul = 0x00, a = 0x41;
    const unsigned char bytes[] = {lead, nul, a, lead};
    Units expected = windows.pairs[lead][nul].kind == Pair::Split ? windows.singles[lead] + windows.singles[nul]
                                                                  : windows.pairs[lead][nul].units;
    expected += windows.singles[a] + windows.singles[lead];
    EXPECT_EQ(Decode(bytes, sizeof bytes), expected) << "82 00 41 82: ours" << Shown(Decode(bytes, sizeof bytes));
}

}  // namespace
