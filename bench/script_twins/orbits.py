# Floats in structs: five bodies that attract each other.
from dataclasses import dataclass
from math import sqrt


@dataclass(slots=True)
class Body:
    x: float
    y: float
    vx: float
    vy: float
    mass: float

    def advance(self, dt):
        self.x += self.vx * dt
        self.y += self.vy * dt


def step(bodies, dt):
    for i in range(len(bodies)):
        for j in range(i + 1, len(bodies)):
            dx = bodies[i].x - bodies[j].x
            dy = bodies[i].y - bodies[j].y
            squared = dx * dx + dy * dy + 0.01
            pull = dt / (squared * sqrt(squared))
            bodies[i].vx -= dx * bodies[j].mass * pull
            bodies[i].vy -= dy * bodies[j].mass * pull
            bodies[j].vx += dx * bodies[i].mass * pull
            bodies[j].vy += dy * bodies[i].mass * pull
    for body in bodies:
        body.advance(dt)


def main():
    bodies = [Body(0.0, 0.0, 0.0, 0.0, 100.0)]
    for n in range(1, 5):
        radius = n * 4.0
        bodies.append(Body(radius, 0.0, 0.0, sqrt(100.0 / radius), 0.01))
    for _ in range(100_000):
        step(bodies, 0.001)
    print(f"{bodies[4].x:.9f} {bodies[4].y:.9f}")


main()
