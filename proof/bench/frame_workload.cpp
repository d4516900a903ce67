// A frame loop with the CPU work of a small game, to compare the flags of
// the builds: particles moved with raymath, an all-pairs distance test and
// a draw call for each, every frame, with no frame-rate cap. Writes the
// milliseconds the frames took, alone on standard output.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "raylib.h"
#include "raymath.h"

namespace {

constexpr int window_size = 600;
constexpr int particle_count = 2000;
constexpr int frame_count = 300;
constexpr float near_distance = 10.0f;

struct Particle {
    Vector2 position;
    Vector2 velocity;
};

// The same start on every run: a fixed grid with velocities that differ.
std::vector<Particle> start_particles() {
    std::vector<Particle> particles;
    for (int i = 0; i < particle_count; ++i) {
        const int column = i % 50;
        const int row = i / 50;
        const auto position = Vector2{static_cast<float>(column) * 12.0f, static_cast<float>(row) * 15.0f};
        const auto velocity = Vector2{static_cast<float>(i % 7) - 3.0f, static_cast<float>(i % 5) - 2.0f};
        particles.push_back({position, Vector2Scale(velocity, 30.0f)});
    }
    return particles;
}

}  // namespace

int main() {
    SetTraceLogLevel(LOG_NONE);
    InitWindow(window_size, window_size, "frame workload");
    if (!IsWindowReady()) {
        std::fputs("frame workload: the window could not be opened\n", stderr);
        return 1;
    }
    long near_pairs = 0;
    auto frame = [particles = start_particles(), &near_pairs]() mutable {
        const float step = 1.0f / 60.0f;
        for (Particle& particle : particles) {
            particle.position = Vector2Add(particle.position, Vector2Scale(particle.velocity, step));
            if (particle.position.x < 0.0f || particle.position.x > window_size) {
                particle.velocity.x = -particle.velocity.x;
            }
            if (particle.position.y < 0.0f || particle.position.y > window_size) {
                particle.velocity.y = -particle.velocity.y;
            }
        }
        int near = 0;
        for (std::size_t i = 0; i < particles.size(); ++i) {
            for (std::size_t j = i + 1; j < particles.size(); ++j) {
                if (Vector2Distance(particles[i].position, particles[j].position) < near_distance) {
                    ++near;
                }
            }
        }
        near_pairs += near;
        BeginDrawing();
        ClearBackground(RAYWHITE);
        for (const Particle& particle : particles) {
            DrawPixelV(particle.position, DARKGRAY);
        }
        EndDrawing();
    };
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frame_count; ++i) {
        frame();
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    CloseWindow();
    // The count keeps the optimiser from dropping the test whose result nothing else reads.
    std::fprintf(stderr, "frame workload: %ld near pairs\n", near_pairs);
    std::printf("%.1f\n", took.count());
    return 0;
}
