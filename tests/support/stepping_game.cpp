// A game's frame at its smallest, for the case that steps through it under
// gdb: a loop over particles moved with raymath's small inline functions,
// with locals computed before the loop and in it. No window: the frame is
// all the debugger needs.

#include <cstdio>
#include <vector>

#include "raymath.h"

namespace {

constexpr float floor_height = 300.0f;

struct Particle {
    Vector2 position;
    Vector2 velocity;
};

int step_particles(std::vector<Particle>& particles, float step) {
    const Vector2 gravity = {0.0f, 98.0f};
    const Vector2 pull = Vector2Scale(gravity, step);
    int bounced = 0;
    for (Particle& particle : particles) {
        const Vector2 moved = Vector2Add(particle.position, Vector2Scale(particle.velocity, step));
        const float speed = Vector2Length(particle.velocity);
        particle.velocity = Vector2Add(particle.velocity, pull);
        if (moved.y > floor_height && speed > 0.0f) {
            particle.velocity.y = -particle.velocity.y;
            ++bounced;
        }
        particle.position = moved;
    }
    return bounced;
}

}  // namespace

int main() {
    constexpr int particle_count = 100;
    std::vector<Particle> particles;
    particles.reserve(particle_count);
    for (int i = 0; i < particle_count; ++i) {
        particles.push_back({{static_cast<float>(i) * 4.0f, static_cast<float>(i) * 3.0f}, {1.0f, 2.0f}});
    }
    int bounced = 0;
    for (int frame = 0; frame < 60; ++frame) {
        bounced += step_particles(particles, 1.0f / 60.0f);
    }
    std::printf("%d bounces\n", bounced);
    return 0;
}
