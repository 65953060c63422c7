#pragma once
// The whole tour on one picture: every screenshot shrunk into a grid, each with its name under it,
// so a person sees every screen of the game at a glance.
#include <string>
#include <vector>

namespace desktop {

struct SheetShot {
    std::string path;   // the screenshot (PNG)
    std::string label;  // what is written under it
};

// Writes the grid of shots to outPath as PNG, at most four to a row, each scaled to one width and
// labelled in the font at fontPath (no labels when it cannot be opened). A screenshot that cannot be
// read keeps its cell, dark, with its label. False and the reason in fault when there is nothing to
// lay out or the sheet cannot be made or written.
bool writeContactSheet(const std::vector<SheetShot>& shots, const std::string& fontPath,
                       const std::string& outPath, std::string* fault);

}  // namespace desktop
