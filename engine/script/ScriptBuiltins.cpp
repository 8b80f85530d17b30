// The built-in functions: the general set (always on), creation (set 1), entity, picture and
// canvas functions (set 2) and resources (set 4). They reach the engine only through the core's
// operations and look entities up by id at every call.
#include "engine/script/ScriptHost.h"

#include "engine/core/EngineClock.h"
#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "engine/core/EntityKinds.h"
#include "engine/script/ScriptReaders.h"

namespace {

// Base colour of a canvas created without a colour argument, and the colour passed as the last
// argument to CreatePicture, Load and DrawImage.
constexpr COLORREF kNoColor = 0xFF00FF;
constexpr int kDefaultLayer = 4;
// Used for both x and y, which keeps a new entity far off screen until a script moves it with 坐标.
constexpr int kCreatedAt = -100000;

// A file or folder name that stays inside the folder it is taken relative to: no drive, no
// absolute or UNC path, no ".." part.
bool IsInsideName(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    std::size_t partStart = 0;
    // The loop runs one step past the end, where a made-up backslash closes the last part, so a
    // trailing ".." is caught too. Stepping by CharSize looks at the first byte of a character; a
    // later byte of a multi-byte character that equals a backslash or colon is not taken for one.
    for (std::size_t i = 0; i <= name.size(); i += i < name.size() ? script::CharSize(name, i) : 1) {
        const char c = i < name.size() ? name[i] : '\\';
        if (c == ':') return false;
        if (c == '\\' || c == '/') {
            // Whole parts are compared, so "a..b" passes. In "a/../../b.pps" the slash at 1 sets
            // partStart to 2, and the slash at 4 closes the part "..", which refuses the name.
            if (name.compare(partStart, i - partStart, "..") == 0 && i - partStart == 2) return false;
            partStart = i + 1;
        }
    }
    return true;
}

// Arguments of a call: an argument past the end reads as an empty value.
struct Args {
    // A reference, not a copy: after ClearArguments the same Args reads the new list. Functions
    // that return values must therefore read their operands first and clear afterwards.
    const CScriptInstance& instance;
    int Count() const { return instance.GetArgumentCount(); }
    const CScriptValue& operator[](int i) const { return instance.ArgumentAt(i); }
    // The fallback stands in for an absent argument; one that is present goes through ToInt,
    // whatever its text.
    int Int(int i, int otherwise = 0) const { return i < Count() ? (*this)[i].ToInt() : otherwise; }
    DWORD Id(int i) const { return (*this)[i].ToUnsigned(); }
    const std::string& Text(int i) const { return (*this)[i].Text(); }
};

}  // namespace

// Asks the sets in turn until one gives a result other than kScriptNotHandled. A failure counts as
// a result, so it ends the search. If the bit of a set is off, its names stay unhandled, and the
// script gets the report for an unsupported function.
int CScriptHost::CallBuiltin(CScriptInstance& caller) {
    int result = BuiltinGeneral(caller);
    if (result == kScriptNotHandled && (m_builtinSets & 1)) result = BuiltinCreate(caller);
    if (result == kScriptNotHandled && (m_builtinSets & 2)) result = BuiltinEntity(caller);
    if (result == kScriptNotHandled && (m_builtinSets & 4)) result = BuiltinResource(caller);
    return result;
}

// Values go back to the script by replacing the call's argument list, which 传入 or an assignment
// then reads; a function without a result leaves the list as it was. The codes for ReportCallError
// are 1 for too few arguments, 10 for a failed operation and 20 for an argument that is not valid.
int CScriptHost::BuiltinGeneral(CScriptInstance& caller) {
    const std::string_view name = caller.FunctionName().Text();  // compared by length first
    const Args a{caller};
    if (name == "等待" || name == "WAIT") {
        if (a.Count() < 1) return ReportCallError(caller, 1);
        const int ms = a.Int(0) < 0 ? 0 : a.Int(0);
        // The message carries the instance's id, not a pointer to it. The block is freed here just
        // when ApplyTick refuses it; after a success it must not be touched again.
        auto* data = static_cast<std::int32_t*>(AllocMessageData(sizeof(std::int32_t)));
        *data = caller.Id();
        if (!ApplyTick(ms, kScriptMessageResume, data, GetControlId(), 0)) {
            FreeMessageData(data);
            return ReportCallError(caller, 10);
        }
        // Set after the tick was accepted; a script marked waiting without one would have no
        // message to resume it.
        caller.SetStatus(kScriptWaiting);
        return kScriptWaiting;
    }
    if (name == "红黄绿" || name == "颜色" || name == "RGB") {
        if (a.Count() < 3) return ReportCallError(caller, 1);
        // Masks each part to its low byte and puts red lowest, blue highest. RGB(256, 1, 2) gives
        // 0 + 1 * 256 + 2 * 65536 = 131328.
        const std::uint32_t colour = (static_cast<std::uint32_t>(a.Int(0)) & 0xFF) |
                                     (static_cast<std::uint32_t>(a.Int(1)) & 0xFF) << 8 |
                                     (static_cast<std::uint32_t>(a.Int(2)) & 0xFF) << 16;
        caller.ClearArguments();
        caller.PushArgument(CScriptValue(colour, std::uint8_t{0}));
        return kScriptRunning;
    }
    if (name == "触发脚本" || name == "RUNSCRIPT") {
        if (a.Count() < 1) return ReportCallError(caller, 1);
        // StartScript takes its arguments as one comma-separated text, so RUNSCRIPT(target, a, b)
        // passes "a,b". With the script name alone the text stays empty.
        std::string arguments;
        for (int i = 1; i < a.Count(); ++i) {
            if (i > 1) arguments += ',';
            arguments += a.Text(i);
        }
        // A copy, which keeps the script's name independent of the caller's argument list while
        // the other script is started.
        const CScriptValue script = a[0];
        StartScript(script, arguments);  // its result is not looked at
        return kScriptRunning;
    }
    if (name == "获取当前屏幕大小") {
        // Two results in this order, width then height, to be taken by a 传入 with two names.
        const int width = GetScreenWidth(), height = GetScreenHeight();
        caller.ClearArguments();
        caller.PushArgument(CScriptValue(static_cast<std::int32_t>(width), std::uint8_t{0}));
        caller.PushArgument(CScriptValue(static_cast<std::int32_t>(height), std::uint8_t{0}));
        return kScriptRunning;
    }
    if (name == "时间戳") {
        if (a.Count() < 1) return ReportCallError(caller, 1);
        // Works on a copy because the argument itself stays readable by the script after the call,
        // line breaks included.
        std::string line = a.Text(0);
        for (char& c : line) {
            if (c == '\r' || c == '\n') c = ' ';  // one log line per call
        }
        // The script's text is passed as an operand and not as the format, so a percent sign in it
        // is printed as it stands.
        WriteGameLog("%d:%s", static_cast<int>(GetLastEngineTime()), line.c_str());
        return kScriptRunning;
    }
    if (name == "播放音效") {
        if (a.Count() < 1) return ReportCallError(caller, 1);
        if (!IsInsideName(a.Text(0))) return ReportCallError(caller, 20);
        // Without a system or a sound manager the call still succeeds and plays nothing.
        if (ISoundManager* sound = m_system ? m_system->GetSoundManager() : nullptr) sound->PlaySoundFile(a.Text(0).c_str());
        return kScriptRunning;
    }
    return kScriptNotHandled;
}

// Both functions leave their entity in created and share the ending: null becomes error 10,
// anything else is returned to the script as its id.
int CScriptHost::BuiltinCreate(CScriptInstance& caller) {
    const std::string_view name = caller.FunctionName().Text();  // compared by length first
    const Args a{caller};
    CResourceObject* created = nullptr;
    if (name == "创建平面") {
        if (a.Count() < 2) return ReportCallError(caller, 1);
        // The optional arguments are positional: colour is the third and layer the fourth, so a
        // script that wants its own layer has to give a colour as well, as in 创建平面(6, 6, 255, 2).
        const COLORREF colour = a.Count() > 2 ? a[2].ToUnsigned() : kNoColor;
        created = CreateNamedCanvas(a.Int(3, kDefaultLayer), kCreatedAt, kCreatedAt, a.Int(0), a.Int(1), colour, "");
    } else if (name == "创建图片") {
        if (a.Count() < 1) return ReportCallError(caller, 1);
        // Zeroed first, because the image id is tested below to learn whether a frame was found.
        // The arguments are image name, frame number and layer.
        ImageRef frame{};
        GetImageFrame(&frame, a.Text(0).c_str(), a.Int(1));
        created = CreatePicture(a.Int(2, kDefaultLayer), kCreatedAt, kCreatedAt, frame.imageId, frame.sourceX,
                                frame.sourceY, frame.width, frame.height, 0, "", kNoColor);
        // The picture is created before its image is checked. One without an image or without a
        // place on a layer is destroyed again, since the script gets no id for it and could not
        // delete it.
        if (created && (!frame.imageId || !created->IsOnLayer())) {
            m_system->DestroyEntity(created->GetId());
            created = nullptr;
        }
    } else {
        return kScriptNotHandled;
    }
    if (!created) return ReportCallError(caller, 10);
    caller.ClearArguments();
    // Returned as an unsigned value, the form in which Args::Id reads it back in later calls.
    caller.PushArgument(CScriptValue(static_cast<std::uint32_t>(created->GetId()), std::uint8_t{0}));
    return kScriptRunning;
}

int CScriptHost::BuiltinResource(CScriptInstance& caller) {
    const std::string_view name = caller.FunctionName().Text();  // compared by length first
    const Args a{caller};
    if (name == "设置资源目录") {
        if (a.Count() < 1) return ReportCallError(caller, 1);
        // Checked before SetResourceFolder, so a refused name leaves the current folder in place.
        if (!IsInsideName(a.Text(0))) return ReportCallError(caller, 20);
        SetResourceFolder(a.Text(0).c_str());
        return kScriptRunning;
    }
    if (name == "动态加载") {
        if (a.Count() < 1) return ReportCallError(caller, 1);
        IResourceManager* resources = GetResourceManager();
        // Names are handled one by one; when one fails, those before it stay registered and those
        // after it are not looked at.
        for (int i = 0; i < a.Count(); ++i) {
            const std::string& file = a.Text(i);
            if (!IsInsideName(file)) return ReportCallError(caller, 20);
            // A missing file would end the process when the picture is first drawn.
            const bool known = resources && resources->FindImageId(GetFileBaseName(file.c_str()).c_str());
            // The folder is joined without adding a separator, so it has to end in one, as
            // "start\" does. A missing manager or folder counts as an empty prefix.
            const std::string path = std::string(resources && resources->GetResourceFolder() ? resources->GetResourceFolder() : "") + file;
            // An image already known by its base name needs no file on disk: "known.pps" passes
            // when "known" is registered.
            if (!known && !FileExists(path.c_str())) return ReportCallError(caller, 10);
            if (!FindOrRegisterImage(file.c_str(), nullptr, 0, 1)) return ReportCallError(caller, 10);
        }
        return kScriptRunning;
    }
    return kScriptNotHandled;
}

int CScriptHost::BuiltinEntity(CScriptInstance& caller) {
    const std::string_view name = caller.FunctionName().Text();  // compared by length first
    const Args a{caller};
    if (name == "操作实体" || name == "读取实体") {
        if (a.Count() < 2) return ReportCallError(caller, 1);
        // The id is looked up anew for each call, so an entity deleted in between gives error 10
        // instead of a stale pointer.
        CResourceObject* entity = m_system ? m_system->FindObject(a.Id(0)) : nullptr;
        if (!entity) return ReportCallError(caller, 10);
        return name == "操作实体" ? OperateEntity(caller, *entity) : ReadEntity(caller, *entity);
    }
    if (name == "绑定实体") return BindEntity(caller);
    if (name == "解除绑定") {
        if (a.Count() < 2) return ReportCallError(caller, 1);
        if (a.Id(0) == 0 || !m_system) return ReportCallError(caller, 10);
        // The first argument is the parent, and the rest are children to detach. The outcome of a
        // single removal is not looked at, so it cannot fail the call.
        for (int i = 1; i < a.Count(); ++i) m_system->RemoveChildEntity(a.Id(0), a.Id(i));
        return kScriptRunning;
    }
    if (name == "贴图") return DrawImageBuiltin(caller);
    if (name == "操作图片") return OperatePicture(caller);
    if (name == "操作平面") return OperateCanvas(caller);
    return kScriptNotHandled;
}

// Reads the arguments after the id as a run of verbs, each followed by its own operands, and
// carries them out from left to right. Verbs before a bad one have already taken effect when the
// error is reported.
int CScriptHost::OperateEntity(CScriptInstance& caller, CResourceObject& e) {
    const Args a{caller};
    struct Verb {
        const char* name;
        int operands;
    };
    // The position in this table is the case number in the switch below, so entries must not be
    // reordered on their own. 删除 is index 12 and has no case of its own: an entry added without a
    // case would land in default and destroy the entity.
    static const Verb verbs[] = {{"坐标", 2}, {"位移", 2}, {"显示", 0}, {"隐藏", 0},     {"半透明", 1},
                                 {"图层", 1}, {"图层升降", 1}, {"角度", 1}, {"旋转", 1}, {"绕点旋转", 3},
                                 {"宽高", 2}, {"放缩", 2}, {"删除", 0}};
    int i = 1;
    int result = kScriptRunning;
    while (i < a.Count() && result == kScriptRunning) {
        const std::string& verb = a.Text(i);
        int index = -1;
        for (int v = 0; v < static_cast<int>(sizeof verbs / sizeof verbs[0]); ++v) {
            if (verb == verbs[v].name) index = v;
        }
        if (index < 0) {
            // Leaves the loop rather than the method, so that the update after it still runs for
            // the verbs already done.
            result = ReportCallError(caller, 20);
            break;
        }
        // The last operand sits at i + operands and must be below the count. With (id, 坐标, 100)
        // that is 1 + 2 = 3 against a count of 3, so the verb is refused before it moves anything.
        if (i + verbs[index].operands >= a.Count()) {
            result = ReportCallError(caller, 1);
            break;
        }
        const int p = i + 1;
        switch (index) {
        case 0: e.MoveTo(a.Int(p), a.Int(p + 1)); break;
        case 1: e.MoveBy(a.Int(p), a.Int(p + 1)); break;
        case 2: e.Show(); break;
        case 3: e.Hide(); break;
        case 4: e.SetAlpha(a[p].ToDouble()); break;
        case 5: e.SetZOrder(a.Int(p)); break;
        case 6: e.ShiftZOrder(a.Int(p)); break;
        case 7: e.SetAngle(a[p].ToDouble()); break;
        case 8: e.TurnBy(a[p].ToDouble()); break;
        case 9: e.RotateAbout(a.Int(p), a.Int(p + 1), a[p + 2].ToDouble()); break;
        case 10: e.SetSize(a.Int(p), a.Int(p + 1)); break;
        case 11: e.GrowBy(a.Int(p), a.Int(p + 1)); break;
        default:
            // Returns at once because the entity must not be used after this, not even for the
            // update below.
            m_system->DestroyEntity(e.GetId());  // the verbs after it are ignored
            return kScriptRunning;
        }
        // Steps to the next verb: 坐标 at index 1 has its operands at 2 and 3, which makes i = 2 + 2
        // = 4.
        i = p + verbs[index].operands;
    }
    // The verbs done so far reach the layer item also when a later one fails.
    e.UpdateResourceObject();
    return result;
}

// Collects the answers as one comma-separated text and splits it into the argument list at the
// end. Errors return before the list is cleared, so a failed call hands over no partial answers.
int CScriptHost::ReadEntity(CScriptInstance& caller, CResourceObject& e) {
    const Args a{caller};
    std::string answers;
    bool any = false;
    auto add = [&](const std::string& s) {
        if (any) answers += ',';
        answers += s;
        any = true;
    };
    for (int i = 1; i < a.Count(); ++i) {
        const std::string& query = a.Text(i);
        if (query == "坐标") {
            // One query, two values: asking for 坐标 and 宽度 can give "100,200,30", which the script
            // takes with three names.
            add(std::to_string(e.GetX()) + "," + std::to_string(e.GetY()));
        } else if (query == "左边") {
            add(std::to_string(e.GetLeft()));
        } else if (query == "右边") {
            add(std::to_string(e.GetRight()));
        } else if (query == "上边") {
            add(std::to_string(e.GetTop()));
        } else if (query == "下边") {
            add(std::to_string(e.GetBottom()));
        } else if (query == "宽度") {
            add(std::to_string(e.GetWidth()));
        } else if (query == "高度") {
            add(std::to_string(e.GetHeight()));
        } else if (query == "显示") {
            add(e.IsVisible() ? "TRUE" : "FALSE");
        } else if (query == "半透明") {
            add(CScriptValue::FormatReal(e.GetAlpha()));
        } else if (query == "图层") {
            add(std::to_string(e.GetZOrder()));
        } else if (query == "角度") {
            add(CScriptValue::FormatReal(e.GetAngle()));
        } else if (query == "老爸") {
            // An entity without a parent answers 0.
            add(std::to_string(e.GetParent() ? e.GetParent()->GetId() : 0));
        } else if (query == "类型") {
            add(std::to_string(e.GetTypeCode()));
        } else if (query == "儿子") {
            if (i + 1 >= a.Count()) return ReportCallError(caller, 1);
            // 儿子 is the one query with an operand; the increment consumes the child's index so
            // that the loop does not read it as a query.
            CResourceObject* child = e.GetChild(a.Int(++i));
            if (!child) return ReportCallError(caller, 10);
            add(std::to_string(child->GetId()));
        } else {
            return ReportCallError(caller, 20);
        }
    }
    caller.ClearArguments();
    caller.SplitArguments(answers);
    return kScriptRunning;
}

int CScriptHost::BindEntity(CScriptInstance& caller) {
    const Args a{caller};
    if (a.Count() < 2) return ReportCallError(caller, 1);
    CResourceObject* parent = m_system ? m_system->FindObject(a.Id(0)) : nullptr;
    CResourceObject* child = m_system ? m_system->FindObject(a.Id(1)) : nullptr;
    if (!parent || !child) return ReportCallError(caller, 10);
    struct Option {
        const char* name;
        DWORD flags;
    };
    // The values are link flags that are or-ed together. 标准 equals 位置, 半透明, 显示 and 刷新 combined:
    // 0x18002 | 0x8 | 0x4 | 0x20 = 0x1802E. 全部 does not contain the 0x1000 of 记忆显示.
    static const Option options[] = {{"位置", 0x18002}, {"半透明", 0x8},   {"显示", 0x4},
                                     {"放缩", 0x40},    {"刷新", 0x20},    {"删除", 0x1},
                                     {"全部", 0x1C06F}, {"标准", 0x1802E}, {"记忆显示", 0x1000}};
    // Without options the link gets the flags of 标准. Once an option is named, the flags start from
    // 0 and hold just what was listed.
    DWORD flags = a.Count() == 2 ? 0x1802E : 0;
    for (int i = 2; i < a.Count(); ++i) {
        const Option* found = nullptr;
        for (const Option& o : options) {
            if (a.Text(i) == o.name) found = &o;
        }
        // An unknown option ends the call before AddChildEntity, so no link is made from the
        // options read so far.
        if (!found) return ReportCallError(caller, 20);
        flags |= found->flags;
    }
    // The entity system refuses a link to the entity itself or to one of its ancestors.
    if (!m_system->AddChildEntity(parent, child, flags)) return ReportCallError(caller, 10);
    return kScriptRunning;
}

int CScriptHost::DrawImageBuiltin(CScriptInstance& caller) {
    const Args a{caller};
    if (a.Count() < 2) return ReportCallError(caller, 1);
    // A missing id and an entity of another kind both end in the null test below and give the same
    // error 10.
    CCanvasResource* canvas = AsKind<CCanvasResource>(m_system ? m_system->FindObject(a.Id(0)) : nullptr);
    if (!canvas) return ReportCallError(caller, 10);
    // Position and size count in pairs: an x without a y, or a width without a height, is ignored.
    // A size of 0, 0 stretches the image to the canvas.
    const bool placed = a.Count() >= 5, sized = a.Count() >= 7;
    ImageRef frame{};
    GetImageFrame(&frame, a.Text(1).c_str(), a.Int(2));
    canvas->DrawImage(placed ? a.Int(3) : 0, placed ? a.Int(4) : 0, frame, sized ? a.Int(5) : 0, sized ? a.Int(6) : 0,
                      0.0, 1.0, kNoColor);
    return kScriptRunning;
}

// Takes one verb per call, unlike OperateEntity and OperateCanvas, which work through a list.
int CScriptHost::OperatePicture(CScriptInstance& caller) {
    const Args a{caller};
    if (a.Count() < 2) return ReportCallError(caller, 1);
    CPictureResource* picture = AsKind<CPictureResource>(m_system ? m_system->FindObject(a.Id(0)) : nullptr);
    if (!picture) return ReportCallError(caller, 10);
    const std::string& verb = a.Text(1);
    if (verb == "切帧" || verb == "跳帧") {
        if (picture->GetFrameCount() > 0) {
            // The number defaults to 1 for both verbs: 切帧 moves one frame on, while 跳帧 goes to
            // frame 1. A picture without frames is left alone and the call succeeds.
            const int n = a.Int(2, 1);
            picture->SetFrame(verb == "切帧" ? picture->GetFrame() + n : n);
        }
    } else if (verb == "载入") {
        if (a.Count() < 3) return ReportCallError(caller, 1);
        ImageRef frame{};
        GetImageFrame(&frame, a.Text(2).c_str(), a.Int(3));
        picture->Load(frame.imageId, frame.sourceX, frame.sourceY, frame.width, frame.height, 0, kNoColor);
        picture->UpdateResourceObject();
    } else if (verb == "背景色") {
        if (a.Count() < 3) return ReportCallError(caller, 1);
        picture->SetBackColor(a[2].ToUnsigned());
        picture->UpdateResourceObject();
    } else if (verb == "播放") {
        // These defaults hold when fewer than four arguments are given or the word is not one of
        // the three below, so a word without its number plays like a plain 播放.
        int mode = 0, count = -1;
        if (a.Count() >= 4) {
            const std::string& word = a.Text(2);
            if (word == "时间") {
                mode = 2, count = a.Int(3);
            } else if (word == "帧数") {
                mode = 1, count = a.Int(3);
            } else if (word == "轮数") {
                mode = 0, count = a.Int(3);
            }
        }
        ApplyAnimate(picture, mode, count, picture->GetFrame(), 0, 0, nullptr, 0);
    } else {
        // An unknown verb is passed on as not handled, so the script sees the report for an
        // unsupported function rather than error 20.
        return kScriptNotHandled;
    }
    return kScriptRunning;
}

// Carries out verbs with operands from left to right like OperateEntity. It can return straight
// from an error because no closing update is needed here; drawing done by earlier verbs stays on
// the canvas.
int CScriptHost::OperateCanvas(CScriptInstance& caller) {
    const Args a{caller};
    if (a.Count() < 2) return ReportCallError(caller, 1);
    CCanvasResource* canvas = AsKind<CCanvasResource>(m_system ? m_system->FindObject(a.Id(0)) : nullptr);
    if (!canvas) return ReportCallError(caller, 10);
    struct Verb {
        const char* name;
        int operands;
    };
    // The order must match the case numbers below, with 贴图 last and handled by default. Unlike the
    // separate 贴图 function, this verb needs all four operands: x, y, image and frame.
    static const Verb verbs[] = {{"宽高", 2}, {"底色", 1}, {"背景色", 1}, {"边界色", 1}, {"文字", 3}, {"贴图", 4}};
    for (int i = 1; i < a.Count();) {
        int index = -1;
        for (int v = 0; v < static_cast<int>(sizeof verbs / sizeof verbs[0]); ++v) {
            if (a.Text(i) == verbs[v].name) index = v;
        }
        if (index < 0) return ReportCallError(caller, 20);
        const int p = i + 1;
        if (p + verbs[index].operands > a.Count()) return ReportCallError(caller, 1);
        switch (index) {
        case 0:
            // Both sides must lie between 1 and kMaxCanvasSide; they are tested before SetSize, so
            // a refused size leaves the canvas as it was.
            if (a.Int(p) <= 0 || a.Int(p + 1) <= 0 || a.Int(p) > kMaxCanvasSide || a.Int(p + 1) > kMaxCanvasSide) {
                return ReportCallError(caller, 20);
            }
            canvas->SetSize(a.Int(p), a.Int(p + 1));
            break;
        case 1: canvas->SetBaseColor(a[p].ToUnsigned()); break;
        case 2: canvas->SetBackColor(a[p].ToUnsigned()); break;
        case 3: canvas->DrawBorder(a[p].ToUnsigned()); break;
        case 4: canvas->DrawText(a.Int(p), a.Int(p + 1), a.Text(p + 2).c_str()); break;
        default: {
            ImageRef frame{};
            GetImageFrame(&frame, a.Text(p + 2).c_str(), a.Int(p + 3));
            canvas->DrawImage(a.Int(p), a.Int(p + 1), frame, 0, 0, 0.0, 1.0, kNoColor);
            break;
        }
        }
        i = p + verbs[index].operands;
    }
    return kScriptRunning;
}
