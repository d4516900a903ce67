// A window with a raygui button, a Dear ImGui window drawn through rlImGui
// and a Box2D box that falls onto the ground, until the window is asked to
// close. The button drops the box again.

#include "box2d/box2d.h"
#include "frame_loop.hpp"
#include "imgui.h"
#include "raygui/src/raygui.h"
#include "raylib.h"
#include "rlImGui.h"

namespace {

// Box2D works in metres; the screen shows each as this many pixels.
constexpr float pixels_per_metre = 40.0f;
constexpr b2Vec2 drop_point{10.0f, 1.0f};
constexpr b2Vec2 box_half_size{0.5f, 0.5f};

struct Scene {
    b2WorldId world{};
    b2BodyId box{};
    int drops = 1;
};

Scene make_scene() {
    Scene scene;
    b2WorldDef world = b2DefaultWorldDef();
    // The screen's y grows downwards, and so does the world's.
    world.gravity = b2Vec2{0.0f, 10.0f};
    scene.world = b2CreateWorld(&world);

    b2BodyDef ground = b2DefaultBodyDef();
    ground.position = b2Vec2{10.0f, 10.5f};
    const b2BodyId ground_body = b2CreateBody(scene.world, &ground);
    const b2Polygon ground_shape = b2MakeBox(10.0f, 0.5f);
    const b2ShapeDef solid = b2DefaultShapeDef();
    b2CreatePolygonShape(ground_body, &solid, &ground_shape);

    b2BodyDef box = b2DefaultBodyDef();
    box.type = b2_dynamicBody;
    box.position = drop_point;
    scene.box = b2CreateBody(scene.world, &box);
    const b2Polygon box_shape = b2MakeBox(box_half_size.x, box_half_size.y);
    b2CreatePolygonShape(scene.box, &solid, &box_shape);
    return scene;
}

void draw_box(b2BodyId box) {
    const b2Vec2 centre = b2Body_GetPosition(box);
    const float degrees = b2Rot_GetAngle(b2Body_GetRotation(box)) * RAD2DEG;
    const Vector2 size{2 * box_half_size.x * pixels_per_metre, 2 * box_half_size.y * pixels_per_metre};
    DrawRectanglePro(Rectangle{centre.x * pixels_per_metre, centre.y * pixels_per_metre, size.x, size.y},
                     Vector2{size.x / 2, size.y / 2}, degrees, MAROON);
}

}  // namespace

int main() {
    InitWindow(800, 450, "Libraries");
    rlImGuiSetup(true);
    // ImGui would write its windows' places into imgui.ini beside the program.
    ImGui::GetIO().IniFilename = nullptr;
    Scene scene = make_scene();

    run_frame_loop([scene]() mutable {
        b2World_Step(scene.world, 1.0f / 60.0f, 4);
        BeginDrawing();
        ClearBackground(RAYWHITE);
        DrawRectangle(0, 400, 800, 40, DARKGRAY);
        draw_box(scene.box);
        if (GuiButton(Rectangle{20, 20, 160, 30}, "Drop the box") != 0) {
            b2Body_SetTransform(scene.box, drop_point, b2Rot_identity);
            b2Body_SetLinearVelocity(scene.box, b2Vec2{0.0f, 0.0f});
            b2Body_SetAngularVelocity(scene.box, 0.0f);
            ++scene.drops;
        }
        rlImGuiBegin();
        ImGui::Begin("Box2D");
        ImGui::Text("Drops: %d", scene.drops);
        ImGui::Text("Height: %.2f m", static_cast<double>(10.0f - b2Body_GetPosition(scene.box).y));
        ImGui::End();
        rlImGuiEnd();
        EndDrawing();
    });

    b2DestroyWorld(scene.world);
    rlImGuiShutdown();
    CloseWindow();
    return 0;
}
