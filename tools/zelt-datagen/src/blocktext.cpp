// Block letters for 3D logos: a 5 x 7 font whose lit cells become boxes.
#include "showkit.h"

#include <cctype>
#include <stdexcept>
#include <string_view>

namespace dg {

namespace {

// Turns a string into one mesh of boxes, centred on the origin across its width and height. For
// each character GlyphOf finds the 5 x 7 pattern, and BlockText scans it from the top row down and
// from left to right, covering the lit cells with rectangles that never overlap. A grid of used
// cells, fresh for each letter, carries what earlier rectangles have taken to the later steps of
// the scan. Each rectangle becomes one box, moved to its place in the line and added to the mesh.
struct Glyph {
    char c;
    // Top row first. BlockText reads columns 0 to 4 without checking the length, so a new glyph
    // needs five characters in every row, spaces included.
    const char* rows[7]; // '#' lit
};

// Capitals, digits and a little punctuation; lower case is drawn as upper case.
constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {'/', {"     ", "    #", "   # ", "  #  ", " #   ", "#    ", "     "}},
};

const Glyph& GlyphOf(char c) {
    // The cast matters where char is signed: toupper is undefined for negative values other than
    // EOF.
    const char u = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.c == u) return g;
    // A space does not end up here, as it has a glyph with no lit cells. The message shows the
    // character as it was passed, before the change to upper case.
    throw std::runtime_error(std::string("block letters have no glyph for '") + c + "'");
}

} // namespace

// The text reads towards +x with its rows going down towards -y. Empty text gives a mesh to which
// no box was added; a character without a glyph ends the call with GlyphOf's exception.
Mesh BlockText(const std::string& text, float cell, float depth) {
    // Each row of a glyph is cut into runs of lit cells, and a run grows downwards while the
    // rows below hold the same run: few boxes, and few faces hidden inside the letters.
    constexpr int kAdvance = 6; // five cells and a gap
    // The last letter has no gap after it, hence the - 1: two letters are 2 * 6 - 1 = 11 cells
    // wide.
    const float width = float(int(text.size()) * kAdvance - 1) * cell, height = 7 * cell;
    Mesh mesh;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = GlyphOf(text[i]);
        bool used[7][5] = {};
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                // A lit cell may already belong to a box that grew down from a row above.
                if (g.rows[row][col] != '#' || used[row][col]) continue;
                int end = col;
                while (end < 5 && g.rows[row][end] == '#' && !used[row][end]) ++end;
                int last = row;
                // True when row r can join the box. In 'E' the run of column 0 starts in row 1 and
                // takes row 2, but row 3 is "#### ": its cell to the right is lit, so the box
                // stops and row 3 gets its own.
                auto sameRun = [&](int r) {
                    for (int k = col; k < end; ++k)
                        if (g.rows[r][k] != '#' || used[r][k]) return false;
                    // The run must not continue sideways in that row, or it would be split.
                    return (col == 0 || g.rows[r][col - 1] != '#') && (end == 5 || g.rows[r][end] != '#');
                };
                // The starting run must meet the same condition on its sides, otherwise it stays
                // one row high. Testing col == 0 and end == 5 first keeps the index inside the
                // row.
                const bool whole = (col == 0 || g.rows[row][col - 1] != '#') && (end == 5 || g.rows[row][end] != '#');
                while (whole && last + 1 < 7 && sameRun(last + 1)) ++last;
                // Without these marks the scan would start further boxes in the rows this one
                // already covers.
                for (int r = row; r <= last; ++r)
                    for (int k = col; k < end; ++k) used[r][k] = true;
                // The box's centre: its left edge plus half its width, shifted by half the line.
                // For a lone 'T' with cell 1, the stem (column 2, rows 1 to 6) gets x = 2.5 - 2.5
                // = 0 and y = 3.5 - (1 + 3) = -0.5.
                const float x = (float(int(i) * kAdvance + col) + float(end - col) * 0.5f) * cell - width * 0.5f;
                const float y = height * 0.5f - (float(row) + float(last - row + 1) * 0.5f) * cell;
                mesh.Add(Moved(Box({float(end - col) * cell, float(last - row + 1) * cell, depth}), {x, y, 0}));
            }
    }
    return mesh;
}

} // namespace dg
