// The exploding preview on the virtual clock: the shake, the bang, the staggered flights (the first
// piece last), which pieces whoosh, where each piece flies, the slide-off and the report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "tests/game/assembly/assembly_fixture.h"

namespace {

using PreviewTest = AssemblyFixture;

constexpr const char* kBang = "sound/sound90.mp3";
constexpr const char* kWhoosh = "sound/sound91.mp3";

// n pieces in a row across the screen, so that some lie left and some right of the middle.
std::vector<ke::Vec2> rowOf(int n) {
    std::vector<ke::Vec2> pieces;
    for (int i = 0; i < n; ++i) {
        pieces.emplace_back(100 + 80 * i, 300 + 20 * i);
    }
    return pieces;
}

// What a preview did, frame by frame, from its entrance until it reported.
struct Explosion {
    double entered = 0;
    std::vector<double> flights;  // per piece: the first time it had grown, minus the entrance
    double slide = -1;            // when the root first moved left
    double reported = -1;
};

class PreviewRun : public PreviewTest {
  protected:
    AssemblePreviewLayer* show(const std::string& file) {
        ke::Scene* scene = ke::Scene::create();
        AssemblePreviewLayer* layer = AssemblePreviewLayer::create(file.c_str(), &owner);
        scene->addChild(layer);
        harness.run(scene);
        return layer;
    }

    Explosion watch(AssemblePreviewLayer* layer, double limit = 8) {
        Explosion seen;
        seen.entered = harness.time();  // the entrance comes at the start of the next frame
        harness.frames(1);
        std::vector<ke::RefPtr<ke::Node>> pieces = layer->getPieces();
        seen.flights.assign(pieces.size(), -1);
        ke::RefPtr<ke::Node> root = layer->getSceneRoot();
        const float rootX = root->getPositionX();
        while (harness.time() - seen.entered < limit && owner.reports.empty()) {
            harness.frames(1);
            const double now = harness.time() - seen.entered;
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (seen.flights[i] < 0 && pieces[i]->getScaleX() > 1.0f) {
                    seen.flights[i] = now;
                }
            }
            if (seen.slide < 0 && root->getPositionX() < rootX) {
                seen.slide = now;
            }
        }
        if (!owner.reports.empty()) {
            seen.reported = owner.reports.front() - seen.entered;
        }
        return seen;
    }
};

TEST_F(PreviewRun, PiecesShakeBangFlyOneAfterTheOtherTheFirstLastAndThenThePreviewSlidesOff) {
    const struct {
        int pieces;
        std::vector<int> whooshing;  // the indexes that whoosh as they fly (besides the first piece)
    } cases[] = {{1, {}}, {3, {}}, {10, {2, 4, 6, 8}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pieces) + " pieces");
        audio->clearCalls();
        host.clear();
        owner.reports.clear();
        const std::string file = writeFile("preview.csb", previewText(rowOf(c.pieces)));
        AssemblePreviewLayer* layer = show(file);
        ASSERT_EQ(layer->getPieces().size(), static_cast<size_t>(c.pieces));
        const Explosion seen = watch(layer);

        // Piece i grows from 2.65 + 0.03 i s; the first piece from 2.65 + 0.03 n s. A change shows on
        // the first frame after it starts.
        const double n = c.pieces;
        for (int i = 0; i < c.pieces; ++i) {
            SCOPED_TRACE("piece " + std::to_string(i));
            const double starts = 2.65 + 0.03 * (i == 0 ? n : i);
            EXPECT_GT(seen.flights[i], starts - 1e-6);
            EXPECT_LE(seen.flights[i], starts + kFrame + 1e-6);
        }
        const double firstGone = 2.65 + 0.03 * n + 0.2;
        EXPECT_GT(seen.slide, firstGone + 0.5 - 1e-6);
        EXPECT_LE(seen.slide, firstGone + 0.5 + 2 * kFrame);
        EXPECT_NEAR(seen.reported, firstGone + 0.5 + 1.0, 2 * kFrame);

        // One bang, at 1.6 s; a whoosh as each of the listed pieces flies, and one after the first's.
        std::vector<double> bangs, whooshes;
        for (const auto& [at, path] : effects()) {
            if (path == kBang) {
                bangs.push_back(at - seen.entered);
            } else {
                EXPECT_EQ(path, kWhoosh) << "at " << at;
                whooshes.push_back(at - seen.entered);
            }
        }
        ASSERT_EQ(bangs.size(), 1u);
        EXPECT_NEAR(bangs[0], 1.6, kFrame + 1e-6);
        std::vector<double> expected;
        for (const int i : c.whooshing) {
            expected.push_back(2.65 + 0.03 * i);
        }
        expected.push_back(2.65 + 0.03 * n + 0.2);
        ASSERT_EQ(whooshes.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_NEAR(whooshes[k], expected[k], kFrame + 1e-6);
        }

        // The interstitial comes as the preview leaves; the pieces but the first are gone.
        EXPECT_EQ(hostCalls("host showInsertAd").size(), 1u);
        for (size_t i = 1; i < layer->getPieces().size(); ++i) {
            EXPECT_EQ(layer->getPieces()[i]->getParent(), nullptr);
        }
        EXPECT_EQ(layer->getPieces()[0]->getOpacity(), 0);
    }
}

// The shapes a player sees: each shake moves a piece by its jitter and back, turns it and back,
// three times, and leaves it exactly where it was; each flight eases in while the piece grows to
// its full size (three times for the first piece, four for the others); the slide-off eases in.
TEST_F(PreviewRun, TheShakeJittersAndReturnsTheFlightsAndTheSlideOffEaseIn) {
    constexpr int kPieces = 4;
    AssemblePreviewLayer* layer = show(writeFile("shape.csb", previewText(rowOf(kPieces))));
    const double entered = harness.time();
    harness.frames(1);
    const std::vector<ke::RefPtr<ke::Node>> pieces = layer->getPieces();
    ke::Node* root = layer->getSceneRoot();
    const float rootX = root->getPositionX();
    const float width = ke::Director::get().getVisibleSize().width;
    std::vector<float> startY, jitter(kPieces, 0), turn(kPieces, 0), jumpedX(kPieces, 0);
    for (const auto& piece : pieces) {
        startY.push_back(piece->getPositionY());
    }
    const auto at = [](double t, double mark) { return std::abs(t - mark) < 1e-4; };
    const double slideFrom = 2.65 + 0.03 * kPieces + 0.2 + 0.5;
    bool shaken = false;
    double slideStarted = -1;
    while (owner.reports.empty() && harness.time() - entered < 6) {
        const double t = harness.time() - entered;
        for (int i = 0; i < kPieces; ++i) {
            SCOPED_TRACE("piece " + std::to_string(i) + " at " + std::to_string(t) + " s");
            const ke::Node* piece = pieces[static_cast<size_t>(i)].get();
            const float dy = piece->getPositionY() - startY[static_cast<size_t>(i)];
            for (int k = 0; k < 3; ++k) {
                const double shake = 1.0 + 0.2 * k;
                if (at(t, shake + 0.05)) {
                    if (k == 0) {
                        jitter[i] = dy;
                    }
                    EXPECT_NEAR(dy, jitter[i], 1e-3);
                    EXPECT_LE(std::abs(dy), 5 + 1e-3);
                    shaken = shaken || dy != 0;
                }
                if (at(t, shake + 0.1)) {
                    if (k == 0) {
                        turn[i] = piece->getRotation();
                    }
                    EXPECT_NEAR(piece->getRotation(), turn[i], 1e-3);
                    EXPECT_LE(std::abs(turn[i]), 5 + 1e-3);
                }
                if (at(t, shake + 0.15) || at(t, shake + 0.2)) {
                    EXPECT_NEAR(dy, 0, 1e-3) << "back after each shake";
                }
                if (at(t, shake + 0.2)) {
                    EXPECT_NEAR(piece->getRotation(), 0, 1e-3);
                }
            }
            if (at(t, 2.0)) {
                jumpedX[i] = piece->getPositionX();
            }
            const double flightFrom = 2.65 + 0.03 * (i == 0 ? kPieces : i);
            const float growth = i == 0 ? 3.0f : 4.0f;
            if (t > flightFrom && t <= flightFrom + 0.2 + 1e-6 && piece->getParent()) {
                const float progress =
                    ke::easeValue(ke::Ease::kSineIn, static_cast<float>((t - flightFrom) / 0.2));
                EXPECT_NEAR(piece->getScaleX(), 1 + (growth - 1) * progress, 1e-3);
            }
            if (i == 0 && t > flightFrom + 0.2 + 1e-6 && t < slideFrom) {
                EXPECT_FLOAT_EQ(piece->getScaleX(), growth) << "the first piece grew to its full size";
            }
        }
        // The slide-off is started by the first piece's end, on the frame that reaches it.
        if (slideStarted < 0 && t > slideFrom - 1e-6) {
            slideStarted = t;
        }
        if (slideStarted >= 0 && t <= slideStarted + 1.0) {
            const float progress = ke::easeValue(ke::Ease::kSineIn, static_cast<float>(t - slideStarted));
            EXPECT_NEAR(root->getPositionX(), rootX - width * progress, 1e-2) << t;
        }
        harness.frames(1);
    }
    EXPECT_TRUE(shaken) << "no piece jittered";
    EXPECT_EQ(owner.reports.size(), 1u);
}

TEST_F(PreviewRun, PiecesLeftOfTheMiddleFlyLeftAndPiecesBelowItFlyDown) {
    // The visible screen is 1024 by 768; a piece exactly on the middle counts as right and above.
    const struct {
        ke::Vec2 at;
        int sx, sy;
    } cases[] = {{{100, 100}, -1, -1},
                 {{900, 100}, +1, -1},
                 {{100, 700}, -1, +1},
                 {{512, 384}, +1, +1},
                 {{511, 383}, -1, -1}};
    std::vector<ke::Vec2> points;
    for (const auto& c : cases) {
        points.push_back(c.at);
    }
    AssemblePreviewLayer* layer = show(writeFile("sides.csb", previewText(points)));
    harness.frames(1);
    harness.seconds(1.7);  // shaken, banged and jumped
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const ke::Vec2 moved = layer->getPieces()[i]->getPosition() - cases[i].at;
        EXPECT_GE(moved.x * cases[i].sx, 200 - 1e-3);
        EXPECT_LE(moved.x * cases[i].sx, 400 + 1e-3);
        EXPECT_GE(moved.y * cases[i].sy, 200 - 1e-3);
        EXPECT_LE(moved.y * cases[i].sy, 400 + 1e-3);
    }
}

TEST_F(PreviewRun, APreviewWithoutPiecesSaysSoAndNeverEnds) {
    for (const std::string& file : {writeFile("empty.csb", previewText({})), folder() + "/absent.csb"}) {
        SCOPED_TRACE(file);
        harness.log().clear();
        owner.reports.clear();
        AssemblePreviewLayer* layer = show(file);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(harness.log().contains(file.substr(file.rfind('/') + 1)));
        harness.seconds(10);
        EXPECT_TRUE(owner.reports.empty());
    }
}

}  // namespace
