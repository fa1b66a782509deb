// The files that `forj new` writes. "{name}" stands for the project's name.
#pragma once

#include <string_view>

namespace forj::templates {

// A project that is built on this system.

constexpr std::string_view KOVRA_TOML = R"file([package]
name = "{name}"
version = "0.1.0"
description = "Kovra OS'ta yazılmış program"
)file";

constexpr std::string_view SCRIPT = R"file(// {name}: Kovra OS'ta yazılıp derlenen Rust programı.
// Derle: forj build    Çalıştır: forj run    (ya da ./target/{name}.kovra)

use std::io;

fn selamla(ad: &str) -> String {
    format!("Merhaba, {}!", ad)
}

fn main() {
    println!("Adın ne?");
    let mut ad = String::new();
    io::stdin().read_line(&mut ad).unwrap();
    let ad = ad.trim();
    let ad = if ad.is_empty() { "Kovra" } else { ad };
    println!("{}", selamla(ad));

    let kareler: Vec<i64> = (1..=5).map(|x| x * x).collect();
    println!("Kareler: {:?} (toplam {})", kareler, kareler.iter().sum::<i64>());
}
)file";

// An SDK project, which is built on another computer with the full Rust toolchain.

constexpr std::string_view CARGO_TOML = R"file([package]
name = "{name}"
version = "0.1.0"
edition = "2024"
description = "Kovra OS uygulaması"

# forj buildrken kovra kütüphanesinin yolunu kendisi ayarlar.
[dependencies]
kovra = { package = "kovra-user", path = "../kovra_os/user" }

[profile.dev]
panic = "abort"

[profile.release]
panic = "abort"

[workspace]
)file";

constexpr std::string_view COMMAND_LINE_PROGRAM = R"file(//! {name}: Kovra OS komut satırı programı.

#![no_std]
#![no_main]

use kovra::prelude::*;

kovra::main!(main);

fn main(args: &[&str]) -> i32 {
    let name = args.get(1).copied().unwrap_or("Kovra");
    println!("Merhaba, {}!", name);
    0
}
)file";

constexpr std::string_view DESKTOP_PROGRAM = R"file(//! {name}: Kovra OS masaüstü uygulaması.

#![no_std]
#![no_main]

use kovra::prelude::*;
use kovra::icons;

kovra::main!(main);

fn draw(window: &mut Window, theme: &Theme) {
    let u = ui::unit();
    let f = ui::fonts();
    let (w, h) = (window.width as i32, window.height as i32);
    let mut c = window.canvas();
    c.fill(Rect::new(0, 0, w, h), theme.window_bg);
    let logo = Rect::new(24 * u, 24 * u, 48 * u, 48 * u);
    icons::logo(&mut c, logo, f.title, theme.accent, rgb(0xff, 0xff, 0xff));
    f.heading.draw(&mut c, logo.right() + 16 * u, 26 * u, "Merhaba Kovra!", theme.text);
    f.body.draw(
        &mut c,
        24 * u,
        96 * u,
        "Bu uygulama forj ile Rust'ta yazıldı.",
        theme.muted,
    );
}

fn main(_args: &[&str]) -> i32 {
    let u = ui::unit() as usize;
    let mut window = match Window::new("{name}", 420 * u, 160 * u) {
        Ok(w) => w,
        Err(e) => {
            eprintln!("{name}: pencere açılamadı ({})", e);
            return 1;
        }
    };
    // Masaüstünün teması (koyu/açık, vurgu rengi).
    let theme = desktop::query()
        .map(|info| Theme::from(&Prefs::parse(&info.text())))
        .unwrap_or_else(|| Theme::from(&Prefs::default()));
    draw(&mut window, &theme);
    window.present();
    loop {
        if let Some(event) = window.event(60_000) {
            match event.kind {
                EVENT_CLOSE => return 0,
                EVENT_KEY if event.key == 27 => return 0,
                EVENT_RESIZE => {
                    window.resize(event.x as usize, event.y as usize);
                    draw(&mut window, &theme);
                    window.present();
                }
                _ => {}
            }
        }
    }
}
)file";

constexpr std::string_view APP_CONF = R"file(name={name}
description=Kovra OS uygulaması
title={name}
order=50
)file";

constexpr std::string_view GITIGNORE = "/target\n";

} // namespace forj::templates
