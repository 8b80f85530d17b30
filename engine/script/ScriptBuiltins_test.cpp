/*
 * Runs short script texts through a script host in a fake world and checks what the built-in
 * functions do to entities, variables and reports. Call wraps a body in a script with a fresh
 * number and starts it; Held adds a long wait, which keeps the instance alive so that its
 * variables can be read. Values travel from a built-in through the call's argument list into
 * variables, where the tests compare them as text. Expected reports contain the script's number,
 * so adding or moving a Call within a test changes the texts that follow.
 */
#include "engine/script/ScriptHost.h"

#include "engine/core/EntityKinds.h"
#include "engine/script/ScriptReaders.h"
#include "engine/script/testing/ScriptWorld.h"
#include "engine/text/TextRenderer.h"
#include "engine/text/testing/BoxGlyphs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// GoogleTest builds a new fixture for each test, so script numbers start again at s1 every time.
class ScriptBuiltinsTest : public ScriptWorld {
protected:
    // Runs the body as a script of its own, started with the arguments; the status.
    int Call(const std::string& body, const std::string& arguments = "") {
        const std::string name = "s" + std::to_string(++m_scripts);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns int.
        EXPECT_EQ(Load("脚本开始 " + name + "(); " + body + " 脚本结束;"), 1) << body;
        return Start(name.c_str(), arguments);
    }
    // The body run, then held waiting so that its variables can be read.
    CScriptInstance* Held(const std::string& body) {
        // Read before the run, so the search below starts at the first id this body can have been
        // given.
        const std::int32_t first = host->NextInstanceId();
        EXPECT_EQ(Call(body + " 等待(1000000);"), kScriptWaiting) << body << " " << LastReport();
        const std::string name = "s" + std::to_string(m_scripts);
        // The body may start other scripts that take ids as well, so a range of 100 is searched
        // and the name decides.
        for (std::int32_t id = first; id < first + 100; ++id) {
            CScriptInstance* instance = host->FindInstance(id);
            if (instance && instance->Name() == name) return instance;
        }
        ADD_FAILURE() << "no instance of " << name;
        // An empty instance lets callers go on reading variables after the failure is recorded,
        // instead of following a null pointer.
        static CScriptInstance none;
        return &none;
    }
    std::string Id(const CResourceObject* e) const { return std::to_string(e->GetId()); }
    int m_scripts = 0;
};

// This text and the two below belong to the error codes 1, 10 and 20. The first placeholder takes
// the script's name, the second the function's.
const char* const kFew = "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>参数不足!";
const char* const kFailed = "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败!";
const char* const kInvalid =
    "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败,参数不合法!";

TEST_F(ScriptBuiltinsTest, FailedCallsReportTheirCodes) {
    // A plain node has a valid id but is neither canvas nor picture, so the calls made for those
    // kinds get as far as the kind check.
    CResourceObject* node = Node();
    const std::string n = Id(node);
    // Rows differ in which check refuses them. Binding the node to itself fails in the entity
    // system, but with the unknown option 拥抱 the option check comes first and gives the other
    // text. The size 65536 by 65536 has 2^32 pixels, which is 0 in 32 bits, and must still be
    // refused.
    struct Case {
        std::string call;
        const char* function;
        const char* text;
    } cases[] = {
        {"等待();", "等待", kFew},
        {"颜色(1, 2);", "颜色", kFew},
        {"RUNSCRIPT();", "RUNSCRIPT", kFew},
        {"时间戳();", "时间戳", kFew},
        {"播放音效();", "播放音效", kFew},
        {"播放音效(\"..\\\\x.wav\");", "播放音效", kInvalid},
        {"创建平面(5);", "创建平面", kFew},
        {"创建平面(0, 5);", "创建平面", kFailed},
        {"创建平面(-1, 5);", "创建平面", kFailed},
        {"创建平面(65536, 65536);", "创建平面", kFailed},
        {"创建图片();", "创建图片", kFew},
        {"创建图片(\"nothing\");", "创建图片", kFailed},
        {"操作实体(" + n + ");", "操作实体", kFew},
        {"操作实体(999999, 显示);", "操作实体", kFailed},
        {"操作实体(" + n + ", 坐标, 100);", "操作实体", kFew},
        {"操作实体(" + n + ", 跳舞);", "操作实体", kInvalid},
        {"读取实体(" + n + ", 身高);", "读取实体", kInvalid},
        {"读取实体(" + n + ", 儿子);", "读取实体", kFew},
        {"读取实体(" + n + ", 儿子, 0);", "读取实体", kFailed},
        {"绑定实体(" + n + ");", "绑定实体", kFew},
        {"绑定实体(" + n + ", 999999);", "绑定实体", kFailed},
        {"绑定实体(" + n + ", " + n + ");", "绑定实体", kFailed},  // a link to itself
        {"绑定实体(" + n + ", " + n + ", 拥抱);", "绑定实体", kInvalid},
        {"解除绑定(0, " + n + ");", "解除绑定", kFailed},
        {"贴图(" + n + ", \"pic\");", "贴图", kFailed},  // not a canvas
        {"操作图片(" + n + ", 切帧);", "操作图片", kFailed},
        {"操作平面(" + n + ", 底色, 1);", "操作平面", kFailed},
        {"设置资源目录(\"..\\\\up\");", "设置资源目录", kInvalid},
        {"设置资源目录(\"C:\\\\x\");", "设置资源目录", kInvalid},
        {"设置资源目录(\"\\\\\\\\host\\\\share\");", "设置资源目录", kInvalid},
        {"动态加载(\"a/../../b.pps\");", "动态加载", kInvalid},
        {"动态加载(\"missing.pps\");", "动态加载", kFailed},
    };
    for (const Case& c : cases) {
        // Call raises the counter before it builds the name, so the script about to run is the
        // current count plus one.
        const std::string script = "s" + std::to_string(m_scripts + 1);
        EXPECT_EQ(Call(c.call), kScriptFailed) << c.call;
        EXPECT_EQ(LastReport(), script::FormatText(c.text, {script, c.function})) << c.call;
    }
    EXPECT_EQ(resources.folder, "start\\");  // no refused folder was taken
    // None of the failed calls may have removed the node they were given.
    EXPECT_NE(system.FindObject(node->GetId()), nullptr);
}

TEST_F(ScriptBuiltinsTest, GeneralSet) {
    // 传入 takes the two screen values in the order they were pushed. The last 传入 gets the argument
    // of 时间戳 and not the 7 passed out before it, since every call sets its own list.
    CScriptInstance* s = Held("a = 颜色(255, 0, 0); b = RGB(256, 1, 2); 获取当前屏幕大小(); 传入 w, h;"
                              "传出 7; 时间戳(\"line\r\nforged\"); 传入 kept;");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetVariable("a").Text(), "255");
    EXPECT_EQ(s->GetVariable("a").GetType(), CScriptValue::kUnsigned);
    // 256 is masked to 0, which leaves 1 * 256 for green and 2 * 65536 for blue.
    EXPECT_EQ(s->GetVariable("b").Text(), std::to_string(256 + 2 * 65536));
    EXPECT_EQ(s->GetVariable("w").Text(), "800");
    EXPECT_EQ(s->GetVariable("h").Text(), "600");
    EXPECT_EQ(s->GetVariable("kept").Text(), "line\r\nforged");  // 时间戳 leaves the arguments
}

TEST_F(ScriptBuiltinsTest, RunscriptStartsWithTheJoinedArguments) {
    // The global is set after the parameters are read, so its presence shows that target received
    // both x and y.
    ASSERT_EQ(Load("脚本开始 target(x, y); 全局变量 got = 1; 脚本结束;"), 1);
    CScriptInstance* s = Held("传出 1; RUNSCRIPT(target, a, b); 传入 same;");
    EXPECT_EQ(s->GetVariable("same").Text(), "target");  // the call's arguments stay
    EXPECT_EQ(host->Globals().count("got"), 1u);   // target ran with two arguments
    // Cleared so that the report read below can come from the second run alone.
    reports.clear();
    EXPECT_EQ(Call("RUNSCRIPT(target, a);"), kScriptEnded);  // target fails, the caller goes on
    EXPECT_EQ(LastReport(), "target:GetParamValue错误,传入参数不足!");
}

TEST_F(ScriptBuiltinsTest, WaitResumesAtALaterStep) {
    // Even 0 ms waits for the Apply and its message 131.
    EXPECT_EQ(Call("等待(0); 传入 y; 等待(1000000);"), kScriptWaiting);
    // This body starts no other script, so the newest id belongs to it.
    CScriptInstance* w = host->FindInstance(host->NextInstanceId() - 1);
    ASSERT_NE(w, nullptr);
    // A variable that was not assigned yet reads as its own name, which shows that the script has
    // not passed the first wait.
    EXPECT_EQ(w->GetVariable("y").Text(), "y");
    // One frame delivers the resume message; the script then runs 传入 and stops at its second, long
    // wait.
    Frame();
    EXPECT_EQ(w->GetVariable("y").Text(), "0");  // 等待 left the arguments as they were
}

TEST_F(ScriptBuiltinsTest, SetsThatAreOffAreUnknownFunctions) {
    // A host as constructed, without the sets that the fixture's own host has switched on.
    CScriptHost* bare = CreateEngineObject(system, new CScriptHost);
    // Call works on the fixture's host pointer, so the bare host is swapped in for the calls and
    // swapped out again at the end.
    std::swap(bare, host);
    EXPECT_EQ(Call("创建平面(10, 10);"), kScriptFailed);
    EXPECT_EQ(LastReport(), "<color=255>脚本<rgb=0,0,255;>s1<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>创建平面");
    EXPECT_EQ(Call("x = 颜色(1, 2, 3);"), kScriptEnded);  // the general set is always on
    std::swap(bare, host);
}

TEST_F(ScriptBuiltinsTest, CreationMakesOffScreenEntities) {
    resources.AddImage(7001, "pic", 8, 4, 3);
    // c relies on the defaults, d gives both colour and layer, and p asks for frame 1 of the
    // image.
    CScriptInstance* s = Held("c = 创建平面(20, 10); d = 创建平面(6, 6, 255, 2); p = 创建图片(\"pic\", 1);");
    CCanvasResource* c = AsKind<CCanvasResource>(system.FindObject(s->GetVariable("c").ToUnsigned()));
    CCanvasResource* d = AsKind<CCanvasResource>(system.FindObject(s->GetVariable("d").ToUnsigned()));
    CPictureResource* p = AsKind<CPictureResource>(system.FindObject(s->GetVariable("p").ToUnsigned()));
    // AsKind yields null for another kind, so this checks the type of the three entities as well
    // as their existence.
    ASSERT_TRUE(c && d && p);
    EXPECT_EQ(s->GetVariable("c").GetType(), CScriptValue::kUnsigned);
    EXPECT_EQ(c->GetX(), -100000);
    EXPECT_EQ(c->GetLayer(), 4);
    EXPECT_EQ(d->GetLayer(), 2);
    EXPECT_EQ(c->Record()->baseColor, 0xFF00FFu);
    EXPECT_EQ(d->Record()->baseColor, 255u);
    EXPECT_EQ(p->Record()->sourceY, 4);  // frame 1 of frames 4 pixels high
    EXPECT_EQ(p->GetLayer(), 4);
}

TEST_F(ScriptBuiltinsTest, EntityVerbsQueriesAndLinks) {
    CResourceObject* a = Node(0, 0);
    CResourceObject* b = Node(5, 5);
    const std::string ia = Id(a), ib = Id(b);
    // The long body sets up a, reads it back, binds b to it and then moves a alone, which lets the
    // later reads show what the link carries over.
    CScriptInstance* s = Held("操作实体(" + ia + ", 坐标, 100, 200, 隐藏, 显示, 宽高, 30, 20, 图层, 3, 角度, 45, 半透明, 0.5);"
                              "读取实体(" + ia + ", 坐标, 宽度, 左边, 上边, 显示, 图层, 半透明, 老爸, 类型); 传入 x, y, w, l, t, v, z, o, f, k;"
                              "绑定实体(" + ia + ", " + ib + ", 位置);"
                              "操作实体(" + ia + ", 位移, 10, 0); r = 读取实体(" + ib + ", 坐标); 读取实体(" + ia + ", 儿子, 0); 传入 child;"
                              "读取实体(" + ib + ", 老爸); 传入 dad;");
    ASSERT_NE(s, nullptr);
    // x and y are the centre: the left edge is 100 - 30 / 2 = 85 and the top 200 - 20 / 2 = 190. r
    // takes the first value of 坐标, and b went from 5 to 15 with its parent's shift of 10; binding
    // itself did not move it.
    const char* const expected[][2] = {{"x", "100"}, {"y", "200"}, {"w", "30"}, {"l", "85"}, {"t", "190"},
                                       {"v", "TRUE"}, {"z", "3"},   {"o", "0.500000"}, {"f", "0"}, {"k", "0"},
                                       {"r", "15"}};
    for (const auto& e : expected) EXPECT_EQ(s->GetVariable(e[0]).Text(), e[1]) << e[0];
    EXPECT_EQ(s->GetVariable("child").Text(), ib);
    EXPECT_EQ(s->GetVariable("dad").Text(), ia);
    ASSERT_NE(a->GetLink(0), nullptr);
    // The mask drops kLinkChecked and the bits above 0x1FFFF, leaving the flags that the option 位置
    // asked for.
    EXPECT_EQ(a->GetLink(0)->flags & 0x1FFFF & ~kLinkChecked, 0x18002u);
    EXPECT_EQ(a->GetAngle(), 45.0);
    // The layer item got the geometry of the last update.
    EXPECT_EQ(renderer->Find(a->GetLayer(), a->GetLayerKey())->snapshot.x, 110);
    EXPECT_EQ(Call("解除绑定(" + ia + ", " + ib + ");"), kScriptEnded);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(Call("绑定实体(" + ia + ", " + ib + ");"), kScriptEnded);
    // Bound again without options, so the link has the standard flags this time.
    EXPECT_EQ(a->GetLink(0)->flags & 0x1FFFF & ~kLinkChecked, 0x1802Eu);
    EXPECT_EQ(Call("绑定实体(" + ib + ", " + ia + ");"), kScriptFailed);  // a cycle
}

TEST_F(ScriptBuiltinsTest, AScriptMovesFadesAndBindsForSomeFramesAndTheGeometryFollows) {
    CResourceObject* parent = Node(0, 0);
    CResourceObject* child = Node(20, 10);
    // The loop body runs for i = 1, 2 and 3, shifting and fading the parent alone; what the child
    // does comes through the standard link.
    ASSERT_EQ(Load("脚本开始 anim(p, c);"
                   "绑定实体(p, c);"
                   "操作实体(p, 坐标, 100, 200, 显示);"
                   "从 (i = 1; i < 4; i = i + 1) {"
                   "  操作实体(p, 位移, 10, -5, 半透明, 1.0 - 0.25 * i);"
                   "  等待(30);"
                   "}"
                   "脚本结束;"),
              1);
    // Start already runs the first pass up to its wait, so the checks for frame 1 hold before any
    // Frame call.
    EXPECT_EQ(Start("anim", Id(parent) + "," + Id(child)), kScriptWaiting);
    // Looked up once and kept, so the test relies on the child's layer item staying the same one
    // through all updates.
    const FakeRenderer::Item* item = renderer->Find(child->GetLayer(), child->GetLayerKey());
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        // In the third pass the parent stands at 130, 185 with an alpha of 0.25.
        EXPECT_EQ(parent->GetX(), 100 + 10 * frame);
        EXPECT_EQ(parent->GetY(), 200 - 5 * frame);
        EXPECT_EQ(child->GetX(), parent->GetX() + 20);  // the child keeps its offset
        EXPECT_EQ(child->GetY(), parent->GetY() + 10);
        EXPECT_DOUBLE_EQ(child->GetAlpha(), 1.0 - frame * 0.25);
        EXPECT_EQ(item->snapshot.x, child->GetX());  // updated through the parent's link
        EXPECT_DOUBLE_EQ(item->opacity, child->GetAlpha());
        // Ends the 30 ms wait and runs the next pass; after the third one the loop condition fails
        // and the script finishes.
        Frame(30);
    }
    EXPECT_EQ(host->GetRunningScriptCount(), 0);
    // The streamed part is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ScriptBuiltinsTest, AScriptDestroysASceneEntityAndRunsOn) {
    CResourceObject* tile = Node(10, 10);
    // Gives the tile a control before the script deletes it, so the deletion has to cope with an
    // entity that is still under control.
    CControlRecord* control = system.ApplyControl(tile->GetId(), 0);
    ASSERT_NE(control, nullptr);
    // Kept as text because the tile pointer must not be used once the script has run.
    const std::string id = Id(tile);
    // The 坐标 after 删除 must be skipped without an error, and the script must still reach the
    // creation that follows.
    CScriptInstance* s = Held("操作实体(" + id + ", 删除, 坐标, 1, 1); c = 创建平面(4, 4);");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(system.FindObject(static_cast<DWORD>(std::stoul(id))), nullptr);
    EXPECT_NE(system.FindObject(s->GetVariable("c").ToUnsigned()), nullptr);
    // A step and a drawing pass after the deletion, to show that nothing in the system still
    // reaches for the tile.
    Frame();
    system.Render(nullptr);
    EXPECT_EQ(Call("操作实体(" + id + ", 显示);"), kScriptFailed);  // the id is gone, not reused
    EXPECT_EQ(LastReport(), script::FormatText(kFailed, {"s2", "操作实体"}));
}

TEST_F(ScriptBuiltinsTest, PicturesStepPlayAndLoad) {
    resources.AddImage(7001, "pic", 8, 4, 3);
    resources.AddImage(7002, "other", 2, 2, 1);
    CScriptInstance* s = Held("p = 创建图片(\"pic\"); 操作图片(p, 切帧); 操作图片(p, 切帧, 2);");
    CPictureResource* p = AsKind<CPictureResource>(system.FindObject(s->GetVariable("p").ToUnsigned()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetFrame(), 0);  // 0 + 1 + 2 wraps on three frames
    const std::string id = std::to_string(p->GetId());
    // No number is given, so the jump goes to frame 1.
    EXPECT_EQ(Call("操作图片(" + id + ", 跳帧);"), kScriptEnded);
    EXPECT_EQ(p->GetFrame(), 1);
    // The two counts are added because a new animation may be pending or already active; either
    // way the sum grows by one.
    const int before = system.GetPendingCount() + system.GetActiveApplyCount();
    EXPECT_EQ(Call("操作图片(" + id + ", 播放);"), kScriptEnded);
    EXPECT_EQ(system.GetPendingCount() + system.GetActiveApplyCount(), before + 1);
    EXPECT_EQ(Call("操作图片(" + id + ", 载入, \"other\");"), kScriptEnded);
    ImageRef ref{};
    EXPECT_EQ(p->GetImageRef(&ref)->imageId, 7002u);
    EXPECT_EQ(Call("操作图片(" + id + ", 翻转);"), kScriptFailed);
    // This is the fifth script of the test, hence s5, and the verb is reported as an unsupported
    // function instead of an invalid argument.
    EXPECT_EQ(LastReport(), "<color=255>脚本<rgb=0,0,255;>s5<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>操作图片");
}

TEST_F(ScriptBuiltinsTest, CanvasesTakeTextImagesAndColours) {
    resources.AddImage(7001, "pic", 8, 4, 1);
    // Draws the image three times: once as a verb of 操作平面, once without a position and once at 4,
    // 2.
    CScriptInstance* s = Held("c = 创建平面(16, 8); 操作平面(c, 底色, 255, 文字, 2, 3, \"<color=255>红\", 贴图, 1, 1, \"pic\", 0);"
                              "贴图(c, \"pic\"); 贴图(c, \"pic\", 0, 4, 2);");
    CCanvasResource* c = AsKind<CCanvasResource>(system.FindObject(s->GetVariable("c").ToUnsigned()));
    ASSERT_NE(c, nullptr);
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(text.drawn.size(), 1u);
    EXPECT_EQ(text.drawn[0].x, 2);
    EXPECT_EQ(text.drawn[0].y, 3);
    EXPECT_EQ(text.drawn[0].markup, "<color=255>红");
    ASSERT_EQ(drawing.sprites.size(), 3u);  // stretched to the canvas's size each time
    EXPECT_EQ(drawing.sprites[1].width, 16);
    EXPECT_EQ(drawing.sprites[2].width, 16);
    const std::string id = std::to_string(c->GetId());
    // 宽高 lacks its second operand and is refused before SetSize, so the width stays 16.
    EXPECT_EQ(Call("操作平面(" + id + ", 宽高, 32);"), kScriptFailed);  // nothing changed
    EXPECT_EQ(c->Record()->width, 16);
    EXPECT_EQ(Call("操作平面(" + id + ", 宽高, 32, 4, 边界色, 65280);"), kScriptEnded);
    EXPECT_EQ(c->Record()->width, 32);
    // Pixel 0 is a corner and so part of the border, drawn after the resize in the same call.
    EXPECT_EQ(c->Record()->pixels[0], ToArgb(65280, 0xFF00FF));
    EXPECT_EQ(Call("操作平面(" + id + ", 宽高, 100000, 4);"), kScriptFailed);
    EXPECT_EQ(Call("操作平面(" + id + ", 旋转, 4);"), kScriptFailed);
}

TEST_F(ScriptBuiltinsTest, CanvasTextGoesThroughTheEngineTextRenderer) {
    // Lives on the stack, so the pointer given to resources has to be reset before the test ends.
    CTextRenderer renderer(std::make_unique<CBoxGlyphRasterizer>());
    ASSERT_EQ(renderer.Create(), 1);
    resources.textRenderer = &renderer;
    CScriptInstance* s = Held("c = 创建平面(40, 20, 0); 操作平面(c, 文字, 2, 2, \"<color=255>红<color=65280>绿\");");
    CCanvasResource* c = AsKind<CCanvasResource>(system.FindObject(s->GetVariable("c").ToUnsigned()));
    ASSERT_NE(c, nullptr);
    const DWORD* pixels = c->Record()->pixels;
    const int height = c->Record()->style.height;  // the canvas's text style: half its height
    // The pixels read below lie one step inside the text, which starts at 2, 2, so the characters
    // must be larger than that.
    ASSERT_GT(height, 2);
    // Each character is a solid block as wide as the font is high: red, then green (blended
    // at full coverage, so a channel reaches 0xFE).
    const DWORD red = pixels[3 * 40 + 3], green = pixels[3 * 40 + 3 + height];
    // The script's 255 has red in its low byte, while a canvas pixel holds red in bits 16 to 23;
    // the low 16 bits must therefore be 0 here.
    EXPECT_EQ(red & 0xFFFF, 0u);
    EXPECT_GE(red >> 16 & 0xFF, 0xF0u);
    EXPECT_EQ(green & 0xFF00FF, 0u);
    EXPECT_GE(green >> 8 & 0xFF, 0xF0u);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);  // outside the text the base colour stays
    resources.textRenderer = nullptr;
}

TEST_F(ScriptBuiltinsTest, ResourceSet) {
    EXPECT_EQ(Call("设置资源目录(\"skins\\Common\");"), kScriptEnded);
    // Searches for the name inside the stored folder, which may hold more than the text the script
    // gave.
    EXPECT_NE(resources.folder.find("skins\\Common"), std::string::npos);
    resources.AddImage(7003, "known", 2, 2, 1);
    EXPECT_EQ(Call("动态加载(\"known.pps\");"), kScriptEnded);  // known by its base name
}

}  // namespace
