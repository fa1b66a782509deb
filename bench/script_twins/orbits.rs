// Floats in structs: five bodies that attract each other.
struct Body {
    x: f64,
    y: f64,
    vx: f64,
    vy: f64,
    mass: f64,
}

impl Body {
    fn advance(&mut self, dt: f64) {
        self.x += self.vx * dt;
        self.y += self.vy * dt;
    }
}

fn step(bodies: &mut Vec<Body>, dt: f64) {
    for i in 0..bodies.len() {
        for j in i + 1..bodies.len() {
            let dx = bodies[i].x - bodies[j].x;
            let dy = bodies[i].y - bodies[j].y;
            let squared = dx * dx + dy * dy + 0.01;
            let pull = dt / (squared * squared.sqrt());
            bodies[i].vx -= dx * bodies[j].mass * pull;
            bodies[i].vy -= dy * bodies[j].mass * pull;
            bodies[j].vx += dx * bodies[i].mass * pull;
            bodies[j].vy += dy * bodies[i].mass * pull;
        }
    }
    for body in bodies.iter_mut() {
        body.advance(dt);
    }
}

fn main() {
    let mut bodies = vec![Body { x: 0.0, y: 0.0, vx: 0.0, vy: 0.0, mass: 100.0 }];
    for n in 1..5 {
        let radius = n as f64 * 4.0;
        bodies.push(Body { x: radius, y: 0.0, vx: 0.0, vy: (100.0 / radius).sqrt(), mass: 0.01 });
    }
    for _ in 0..100_000 {
        step(&mut bodies, 0.001);
    }
    println!("{:.9} {:.9}", bodies[4].x, bodies[4].y);
}
