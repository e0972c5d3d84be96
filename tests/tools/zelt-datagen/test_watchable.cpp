// The generated shows as a viewer sees them, drawn through the scene viewer at a small width:
// - no scene stands still: between any two frames three seconds apart a tenth of the pixels
//   changes colour visibly;
// - each show draws every render type, flare mode, background mode, key chunk form, pivot,
//   sparkles and morph objects, each seen for at least a few seconds: taking it out of the
//   frame changes the frame.
#include "show_scenes.h"

#include "zelt/scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

constexpr uint32_t kWidth = 160;
constexpr uint32_t kSecond = zview::kTicksPerSecond;

// Frames of a scene from its start to its last key, `step` seconds apart (the last one at the
// last key).
std::vector<uint32_t> Times(uint32_t end, double step) {
    std::vector<uint32_t> t;
    const uint32_t d = uint32_t(step * kSecond);
    for (uint32_t x = 0; x < end; x += d) t.push_back(x);
    t.push_back(end);
    return t;
}

// Pixels whose colour differs by more than a faint step in some channel.
size_t Changed(const zview::Frame& a, const zview::Frame& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.pens.size(); ++i) {
        const uint8_t* ca = &a.rgb[size_t(a.pens[i]) * 3];
        const uint8_t* cb = &b.rgb[size_t(b.pens[i]) * 3];
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(ca[c]) - int(cb[c])) > 16) {
                ++n;
                break;
            }
    }
    return n;
}

std::string Name(const testing::TestParamInfo<ShowScene>& p) {
    std::string n = std::string(p.param.show) + "_" + std::string(p.param.scene).substr(5);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

class Stillness : public testing::TestWithParam<ShowScene> {};

TEST_P(Stillness, EveryThreeSecondsATenthOfThePictureChanges) {
    const ShowScene& s = GetParam();
    std::string error;
    zview::RenderContext ctx;
    ASSERT_TRUE(ctx.Init({kWidth, false, s.farPlane}, &error)) << error;
    std::optional<zview::ViewScene> vs = LoadScene(s, &error);
    ASSERT_TRUE(vs) << error;
    std::vector<zview::Frame> frames;
    const std::vector<uint32_t> times = Times(vs->endTicks, 0.5);
    for (uint32_t t : times) frames.push_back(ctx.Render(*vs, t));
    ASSERT_GT(frames.size(), 6u);
    double least = 1;
    uint32_t at = 0;
    for (size_t i = 0; i + 6 < frames.size(); ++i) {
        const double f = double(Changed(frames[i], frames[i + 6])) / double(frames[i].pens.size());
        if (f < least) least = f, at = times[i];
    }
    std::printf("%s %s: least change in 3 s %.1f %% from %.1f s\n", s.show, s.scene, 100 * least, at / double(kSecond));
    EXPECT_GE(least, 0.10) << "from " << at / double(kSecond) << " s on the picture barely changes for 3 s";
}

INSTANTIATE_TEST_SUITE_P(Scenes, Stillness, testing::ValuesIn(AllScenes()), Name);

// ---------------------------------------------------------------------------------------------

// A change to a loaded scene that takes one feature out of the frame, and its undoing.
struct Edit {
    std::vector<std::function<void()>> undo;
    void Set(uint32_t& field, uint32_t value) {
        undo.push_back([&field, old = field] { field = old; });
        field = value;
    }
    template <class T> void Set(T*& field, T* value) {
        undo.push_back([&field, old = field] { field = old; });
        field = value;
    }
    ~Edit() {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
    }
};

bool Descends(const ZELT_Entity* e, const ZELT_Entity* from) {
    for (; e; e = e->Parent)
        if (e == from) return true;
    return false;
}

// Takes the entities that match, and everything hanging from them, out of the frame.
void Hide(ZELT_Scene* scene, Edit& edit, const std::function<bool(const ZELT_Entity*)>& match) {
    std::vector<ZELT_Entity*> roots;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next)
        if (match(e)) roots.push_back(e);
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) {
        bool under = false;
        for (const ZELT_Entity* r : roots) under |= Descends(e, r);
        if (!under) continue;
        if (e->Type == ZELT_OBJECT || e->Type == ZELT_MORPHOBJECT)
            edit.Set(e->RenderFlags, e->RenderFlags & ~(ZELT_RF_TYPEMASK | ZELT_RF_SPARKLES));
        if (e->Type == ZELT_LIGHT) edit.Set(e->FlareEffect, static_cast<ZELT_LightEffect*>(nullptr));
    }
}

bool Shape(const ZELT_Entity* e) { return e->Type == ZELT_OBJECT || e->Type == ZELT_MORPHOBJECT; }

struct Feature {
    std::string name;
    std::function<void(ZELT_Scene*, Edit&)> remove;
};

// The features a scene has, each with what takes it out.
std::vector<Feature> FeaturesOf(const ShowScene& s, ZELT_Scene* scene, uint32_t back) {
    std::vector<Feature> out;
    std::set<uint32_t> types;
    bool pivots = false, sparkles = false, morphs = false;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) {
        if (Shape(e)) types.insert(e->RenderFlags & ZELT_RF_TYPEMASK);
        pivots |= e->Pivot[0] || e->Pivot[1] || e->Pivot[2];
        sparkles |= Shape(e) && (e->RenderFlags & ZELT_RF_SPARKLES) && e->SparkleEffect;
        morphs |= e->Type == ZELT_MORPHOBJECT;
    }
    for (uint32_t t : types)
        out.push_back({"render type " + std::to_string(t), [t](ZELT_Scene* sc, Edit& ed) {
                           Hide(sc, ed, [t](const ZELT_Entity* e) { return Shape(e) && (e->RenderFlags & ZELT_RF_TYPEMASK) == t; });
                       }});
    std::set<uint32_t> modes;
    for (ZELT_LightEffect* fx = scene->LightEffects; fx; fx = fx->Next)
        for (ZELT_LEffectElement* el = fx->Elements; el; el = el->Next)
            if (el->Map) modes.insert(el->Mode & 3);
    for (uint32_t m : modes)
        out.push_back({"flare mode " + std::to_string(m), [m](ZELT_Scene* sc, Edit& ed) {
                           for (ZELT_LightEffect* fx = sc->LightEffects; fx; fx = fx->Next)
                               for (ZELT_LEffectElement* el = fx->Elements; el; el = el->Next)
                                   if ((el->Mode & 3) == m) ed.Set(el->Map, static_cast<ZELT_Map*>(nullptr));
                       }});
    out.push_back({"background " + std::to_string(back), [back](ZELT_Scene* sc, Edit& ed) {
                       // Modes 0, 2 and 3 are what the frame starts from; mode 1 draws a picture.
                       if (back == 1) ed.Set(sc->SceneFlags, sc->SceneFlags & ~ZELT_SF_BACKMASK);
                   }});
    // Key chunks by entity, in the order of the file (the camera, always KEY2 and ROT2, is not
    // in the entity list).
    std::vector<EntityChunkSet> chunks = EntityChunks(s.show, s.scene);
    std::erase_if(chunks, [](const EntityChunkSet& c) { return c.kind == ZELT_CAMERA; });
    std::vector<ZELT_Entity*> list;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) list.push_back(e);
    if (chunks.size() == list.size()) {
        std::set<std::string> forms;
        for (const EntityChunkSet& c : chunks) forms.insert(c.chunks.begin(), c.chunks.end());
        for (const std::string& form : forms)
            out.push_back({form + " keys", [form, chunks, list](ZELT_Scene* sc, Edit& ed) {
                               Hide(sc, ed, [&](const ZELT_Entity* e) {
                                   for (size_t i = 0; i < list.size(); ++i)
                                       if (list[i] == e) return chunks[i].chunks.count(form) > 0;
                                   return false;
                               });
                           }});
    } else {
        ADD_FAILURE() << s.scene << ": " << chunks.size() << " entities in the file, " << list.size() << " loaded";
    }
    if (pivots)
        out.push_back({"pivots", [](ZELT_Scene* sc, Edit& ed) {
                           Hide(sc, ed, [](const ZELT_Entity* e) { return e->Pivot[0] || e->Pivot[1] || e->Pivot[2]; });
                       }});
    if (sparkles)
        out.push_back({"sparkles", [](ZELT_Scene* sc, Edit& ed) {
                           for (ZELT_Entity* e = sc->FirstEntity; e; e = e->Next)
                               if (Shape(e)) ed.Set(e->RenderFlags, e->RenderFlags & ~ZELT_RF_SPARKLES);
                       }});
    if (morphs)
        out.push_back({"morph objects", [](ZELT_Scene* sc, Edit& ed) {
                           Hide(sc, ed, [](const ZELT_Entity* e) { return e->Type == ZELT_MORPHOBJECT; });
                       }});
    return out;
}

// Spline parameters of the keys of every entity and the camera.
void KeyParameters(ZELT_Scene* scene, std::map<std::string, double>& seen) {
    auto scan = [&](const ZELT_Entity* e) {
        for (const ZELT_KeyFrame* k = e->KeyFrames; k; k = k->Next) {
            if (k->Tension != 0) seen["tension"] = 1;
            if (k->Continuity != 0) seen["continuity"] = 1;
            if (k->Bias != 0) seen["bias"] = 1;
        }
    };
    for (const ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) scan(e);
    scan(scene->Camera);
}

class Coverage : public testing::TestWithParam<std::string> {};

TEST_P(Coverage, EveryFeatureIsSeenForAFewSeconds) {
    const std::string show = GetParam();
    std::map<std::string, double> seconds; // seen, per feature
    for (const ShowScene& s : ScenesOf(show)) {
        SCOPED_TRACE(s.scene);
        std::string error;
        zview::RenderContext ctx;
        ASSERT_TRUE(ctx.Init({kWidth, false, s.farPlane}, &error)) << error;
        std::optional<zview::ViewScene> vs = LoadScene(s, &error);
        ASSERT_TRUE(vs) << error;
        ZELT_Scene* scene = vs->scene.get();
        KeyParameters(scene, seconds);
        // Every frame is drawn from a cleared view, so that what one frame leaves (modes 2 and
        // 3) never stands in for what another draws.
        const uint32_t back = (scene->SceneFlags & ZELT_SF_BACKMASK) >> ZELT_SF_BACKSHIFT;
        if (back >= 2) scene->SceneFlags &= ~ZELT_SF_BACKMASK;
        const std::vector<Feature> features = FeaturesOf(s, scene, back);
        const std::vector<uint32_t> times = Times(vs->endTicks, 1.0);
        for (uint32_t t : times) {
            const zview::Frame full = ctx.Render(*vs, t);
            for (const Feature& f : features) {
                size_t changed;
                {
                    Edit edit;
                    f.remove(scene, edit);
                    if (f.name.starts_with("background") && back != 1) {
                        seconds[f.name] += 1;
                        continue;
                    }
                    changed = Changed(full, ctx.Render(*vs, t));
                }
                if (changed * 200 >= full.pens.size()) seconds[f.name] += 1; // half a percent
            }
        }
    }
    std::string table;
    for (const auto& [name, secs] : seconds)
        if (name != "tension" && name != "continuity" && name != "bias") table += "  " + name + ": " + std::to_string(int(secs)) + " s\n";
    for (const char* k : {"tension", "continuity", "bias"}) table += std::string("  keys with ") + k + (seconds[k] > 0 ? ": yes\n" : ": no\n");
    std::printf("%s: seen for\n%s", show.c_str(), table.c_str());
    std::vector<std::string> wanted = {"background 0", "background 1", "background 2", "background 3",
                                       "flare mode 0", "flare mode 1", "flare mode 2",
                                       "KEYF keys", "FKEY keys", "KEY2 keys", "ROTN keys", "ROT2 keys",
                                       "pivots", "sparkles", "morph objects"};
    for (int t : {1, 2, 3, 4, 6, 7, 14}) wanted.push_back("render type " + std::to_string(t));
    for (const std::string& w : wanted) EXPECT_GE(seconds[w], 3) << w;
    for (const char* k : {"tension", "continuity", "bias"}) EXPECT_GT(seconds[k], 0) << "keys with " << k;
}

INSTANTIATE_TEST_SUITE_P(Shows, Coverage, testing::Values("karvelle", "tolmenn"));

} // namespace
