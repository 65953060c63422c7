#pragma once
// What the workbench tests start from: the game services fixture (virtual clock, recording audio,
// temporary settings, host requests written down), the game's search paths and the menu's sheet,
// small scene files of our own written to a temporary folder, an owner that writes down when a
// step or the preview reports, and helpers that drag a part the way a finger does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "game/assembly/AssembleLayer.h"
#include "game/assembly/AssemblePreviewLayer.h"
#include "game/assembly/AssembleScene.h"
#include "game/widgets/AssembleDelegator.h"
#include "tests/support/game_test_support.h"

// Writes down the virtual time of every report.
struct StepOwner : AssembleDelegator {
    void nextStep() override { reports.push_back(ke::Director::get().getTime()); }
    std::vector<double> reports;
};

// One part of a hand-written step, at a point, with its outline at another (or none).
struct PartSpec {
    std::string name;
    ke::Vec2 at;
    bool hasOutline = true;
    ke::Vec2 outlineAt;
    float scale = 1;
    std::string picture;  // the fixture's own picture when empty
};
inline PartSpec part(const std::string& name, ke::Vec2 at, ke::Vec2 outlineAt, float scale = 1) {
    return PartSpec{name, at, true, outlineAt, scale, {}};
}
inline PartSpec partWithoutOutline(const std::string& name, ke::Vec2 at) {
    return PartSpec{name, at, false, {}, 1, {}};
}
inline PartSpec partWithPicture(const std::string& name, ke::Vec2 at, ke::Vec2 outlineAt,
                                const std::string& picture) {
    return PartSpec{name, at, true, outlineAt, 1, picture};
}

class AssemblyFixture : public ::testing::Test, public GameServicesFixture {
  protected:
    static constexpr double kFrame = 1.0 / 60;
    // Every hand-written part shows this 140 by 140 picture.
    static constexpr const char* kPicture = "promoting.png";
    static constexpr float kPictureSize = 140;
    // Where a rising part starts its "entering".
    static constexpr float kBelowScreen = -150;

    AssemblyFixture()
        : savedRoot_(ke::Files::get().getRoot()), savedPaths_(ke::Files::get().getSearchPaths()) {
        ke::Files::get().addSearchPath("res");
        ke::Files::get().addSearchPath("res/ui");
        ke::loadSpriteSheet("UIPlist.plist");
    }

    ~AssemblyFixture() override {
        ke::Files::get().setRoot(savedRoot_);
        ke::Files::get().setSearchPaths(savedPaths_);
    }

    // Writes text to a file of the temporary folder; its absolute path.
    std::string writeFile(const std::string& name, const std::string& text) const {
        const std::string path = folder() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    // A step's scene file: a 1024 by 768 root with the parts, their outlines under "node_dest", and
    // a timeline with "entering" and "leaving" of the given lengths in frames (none when both are 0).
    // With riseIn, "entering" brings each part up from below the screen to its place, as the
    // shipped steps do.
    static std::string stepText(const std::vector<PartSpec>& parts, int enteringFrames = 30,
                                int leavingFrames = 30, bool riseIn = false) {
        std::ostringstream out;
        out << "<scene>\n  <node name=\"root\" width=\"1024\" height=\"768\">\n    <node "
               "name=\"node_dest\">\n";
        for (const PartSpec& part : parts) {
            if (part.hasOutline) {
                out << "      <sprite name=\"" << part.name << "_dest\" file=\"" << kPicture << "\" x=\""
                    << part.outlineAt.x << "\" y=\"" << part.outlineAt.y << "\"/>\n";
            }
        }
        out << "    </node>\n";
        for (const PartSpec& part : parts) {
            out << "    <sprite name=\"" << part.name << "\" file=\""
                << (part.picture.empty() ? kPicture : part.picture) << "\" x=\"" << part.at.x << "\" y=\""
                << part.at.y << "\" scale=\"" << part.scale << "\"/>\n";
        }
        out << "  </node>\n";
        if (enteringFrames > 0 || leavingFrames > 0) {
            out << "  <timeline>\n    <animation name=\"entering\" start=\"0\" end=\"" << enteringFrames
                << "\"/>\n    <animation name=\"leaving\" start=\"" << enteringFrames << "\" end=\""
                << enteringFrames + leavingFrames << "\"/>\n";
            for (const PartSpec& part : parts) {
                if (riseIn) {
                    out << "    <track node=\"" << part.name
                        << "\" property=\"position\">\n      <key frame=\"0\" x=\"" << part.at.x << "\" y=\""
                        << kBelowScreen << "\"/>\n      <key frame=\"" << enteringFrames << "\" x=\""
                        << part.at.x << "\" y=\"" << part.at.y << "\"/>\n    </track>\n";
                }
            }
            out << "  </timeline>\n";
        }
        out << "</scene>\n";
        return out.str();
    }

    // A preview scene file with one piece at each point, named part_p<i>_dest, in that order.
    static std::string previewText(const std::vector<ke::Vec2>& pieces) {
        std::ostringstream out;
        out << "<scene>\n  <node name=\"root\" width=\"1024\" height=\"768\">\n";
        for (size_t i = 0; i < pieces.size(); ++i) {
            out << "    <sprite name=\"part_p" << i << "_dest\" file=\"" << kPicture << "\" x=\""
                << pieces[i].x << "\" y=\"" << pieces[i].y << "\"/>\n";
        }
        out << "  </node>\n</scene>\n";
        return out.str();
    }

    // Puts the step of the scene file on a running screen, reporting to owner.
    AssembleLayer* showStep(const std::string& file) {
        ke::Scene* scene = ke::Scene::create();
        AssembleLayer* layer = AssembleLayer::create(file.c_str(), &owner);
        if (!layer) {
            return nullptr;
        }
        scene->addChild(layer);
        harness.run(scene);
        harness.frames(1);
        return layer;
    }

    // The finger takes hold at from, slides to to a step a frame, and lets go there.
    void drag(const ke::Vec2& from, const ke::Vec2& to, int steps = 6) {
        harness.press(from);
        for (int i = 1; i <= steps; ++i) {
            harness.frames(1);
            harness.move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        harness.release(to);
    }

    // Drags each loose part of the step from its centre onto its outline's centre.
    void solve(AssembleLayer* layer) {
        std::vector<std::string> names;
        for (const ke::RefPtr<ke::Sprite>& part : layer->getParts()) {
            names.push_back(part->getName());
        }
        for (const std::string& name : names) {
            ke::Node* part = partNamed(layer, name);
            ke::Node* outline = layer->getTargetPart(name);
            ASSERT_NE(part, nullptr) << name;
            ASSERT_NE(outline, nullptr) << name;
            drag(ke::testing::Harness::centreOf(part), ke::testing::Harness::centreOf(outline));
            harness.frames(1);
        }
    }

    static ke::Node* partNamed(const AssembleLayer* layer, const std::string& name) {
        for (const ke::RefPtr<ke::Sprite>& part : layer->getParts()) {
            if (part->getName() == name) {
                return part.get();
            }
        }
        return nullptr;
    }

    // Effects played so far, with the virtual time of each.
    std::vector<std::pair<double, std::string>> effects() const {
        std::vector<std::pair<double, std::string>> played;
        for (const ke::RecordingAudio::Call& call : audio->getCalls()) {
            if (call.op == "effect") {
                played.emplace_back(call.time, call.path);
            }
        }
        return played;
    }

    int countEffect(const std::string& path) const {
        const auto played = effects();
        return static_cast<int>(
            std::count_if(played.begin(), played.end(), [&](const auto& e) { return e.second == path; }));
    }

    // Host requests whose line starts with prefix.
    std::vector<std::string> hostCalls(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : host) {
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    StepOwner owner;

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};
