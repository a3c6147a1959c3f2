#pragma once
// An engine test that draws: an off-screen device of a given size with the render system,
// and a pixel reader.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/input/ScreenMapping.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "support/EngineFixture.h"

namespace test {

class RenderTestBase : public EngineTest {
protected:
    void OpenScreen(int w, int h) {
        device = engine::RenderDevice::CreateOffscreen(w, h);
        engine::RenderDevice::SetCurrent(device.get());
        engine::ScreenMapping::Current() = engine::ScreenMapping{w, h};
        system = std::make_unique<engine::RenderSystem>(*app, *device);
    }
    ~RenderTestBase() override {
        app->Scenes().UnloadAll();
        engine::Template::ClearCache();
        engine::Sprite::ClearCache();
        system.reset();
        device.reset();
        engine::ScreenMapping::Current() = engine::ScreenMapping{};
    }
    static std::string Hex(engine::Color c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f));
        return buf;
    }
    // The colour at a screen pixel (y up) as #RRGGBB.
    std::string At(int x, int y) const { return Hex(device->ReadPixel(x, y)); }

    // Runs frames, the last drawn in full even when it is the same as the one before, so
    // the device's stats count what such a frame draws.
    void DrawnFrames(int n) {
        if (n > 1) Frames(n - 1);
        device->Invalidate();
        Frames(1);
    }

    std::unique_ptr<engine::RenderDevice> device;
    std::unique_ptr<engine::RenderSystem> system;
};

}  // namespace test
