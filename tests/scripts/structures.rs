// A search tree of boxed nodes, the game of life behind Display, and a shop that changes its items in place.
use std::collections::HashMap;
use std::fmt;

#[derive(Debug)]
struct Node {
    key: i64,
    count: u32,
    left: Option<Box<Node>>,
    right: Option<Box<Node>>,
}

impl Node {
    fn new(key: i64) -> Self {
        Node { key, count: 1, left: None, right: None }
    }

    fn insert(&mut self, key: i64) {
        if key == self.key {
            self.count += 1;
        } else if key < self.key {
            match self.left {
                Some(ref mut child) => child.insert(key),
                None => self.left = Some(Box::new(Node::new(key))),
            }
        } else {
            match &mut self.right {
                Some(child) => child.insert(key),
                None => self.right = Some(Box::new(Node::new(key))),
            }
        }
    }

    fn in_order(&self, out: &mut Vec<(i64, u32)>) {
        if let Some(left) = &self.left {
            left.in_order(out);
        }
        out.push((self.key, self.count));
        if let Some(right) = &self.right {
            right.in_order(out);
        }
    }

    fn height(&self) -> usize {
        let l = self.left.as_ref().map(|n| n.height()).unwrap_or(0);
        let r = self.right.as_ref().map(|n| n.height()).unwrap_or(0);
        1 + l.max(r)
    }

    fn contains(&self, key: i64) -> bool {
        if key == self.key {
            return true;
        }
        let next = if key < self.key { &self.left } else { &self.right };
        match next {
            Some(n) => n.contains(key),
            None => false,
        }
    }
}

#[derive(Debug, Clone, Copy, PartialEq)]
enum Cell {
    Dead,
    Alive,
}

struct Life {
    width: usize,
    height: usize,
    cells: Vec<Vec<Cell>>,
}

impl Life {
    fn from(rows: &[&str]) -> Life {
        let cells: Vec<Vec<Cell>> = rows
            .iter()
            .map(|r| r.chars().map(|c| if c == '#' { Cell::Alive } else { Cell::Dead }).collect())
            .collect();
        Life { width: rows[0].len(), height: rows.len(), cells }
    }

    fn neighbours(&self, r: usize, c: usize) -> usize {
        let mut n = 0;
        for dr in [self.height - 1, 0, 1] {
            for dc in [self.width - 1, 0, 1] {
                if dr == 0 && dc == 0 {
                    continue;
                }
                let rr = (r + dr) % self.height;
                let cc = (c + dc) % self.width;
                if self.cells[rr][cc] == Cell::Alive {
                    n += 1;
                }
            }
        }
        n
    }

    fn step(&mut self) {
        let mut next = self.cells.clone();
        for r in 0..self.height {
            for c in 0..self.width {
                let n = self.neighbours(r, c);
                next[r][c] = match (self.cells[r][c], n) {
                    (Cell::Alive, 2) | (Cell::Alive, 3) => Cell::Alive,
                    (Cell::Dead, 3) => Cell::Alive,
                    _ => Cell::Dead,
                };
            }
        }
        self.cells = next;
    }

    fn alive(&self) -> usize {
        self.cells.iter().map(|row| row.iter().filter(|& &c| c == Cell::Alive).count()).sum()
    }
}

impl fmt::Display for Life {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        for row in &self.cells {
            let line: String = row.iter().map(|c| if *c == Cell::Alive { '#' } else { '.' }).collect();
            writeln!(f, "{}", line)?;
        }
        Ok(())
    }
}

#[derive(Debug, Clone)]
struct Item {
    name: String,
    price: f64,
    stock: u32,
}

struct Shop {
    items: Vec<Item>,
    sales: HashMap<String, u32>,
}

impl Shop {
    fn sell(&mut self, name: &str, amount: u32) -> Result<f64, String> {
        let item = self.items.iter_mut().find(|i| i.name == name).ok_or(format!("{} is not sold here", name))?;
        if item.stock < amount {
            return Err(format!("only {} {} left", item.stock, name));
        }
        item.stock -= amount;
        *self.sales.entry(name.to_string()).or_insert(0) += amount;
        Ok(item.price * amount as f64)
    }

    fn restock(&mut self, extra: u32) {
        for item in self.items.iter_mut() {
            if item.stock < 3 {
                item.stock += extra;
            }
        }
    }
}

fn main() {
    let mut root = Node::new(50);
    let mut seed: i64 = 17;
    for _ in 0..40 {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        root.insert(seed % 100);
    }
    let mut keys = Vec::new();
    root.in_order(&mut keys);
    println!("{} keys, height {}", keys.len(), root.height());
    println!("{:?}", &keys[..8]);
    println!("repeated: {:?}", keys.iter().filter(|(_, n)| *n > 1).map(|(k, _)| *k).collect::<Vec<i64>>());
    println!("has 7: {}, has 50: {}, has 99: {}", root.contains(7), root.contains(50), root.contains(99));

    let mut life = Life::from(&[".....", "..#..", "...#.", ".###.", "....."]);
    for generation in 0..4 {
        println!("generation {} ({} alive)", generation, life.alive());
        print!("{}", life);
        life.step();
    }

    let mut shop = Shop {
        items: vec![
            Item { name: "çay".to_string(), price: 12.5, stock: 10 },
            Item { name: "simit".to_string(), price: 7.25, stock: 4 },
            Item { name: "ayran".to_string(), price: 9.0, stock: 2 },
        ],
        sales: HashMap::new(),
    };
    let orders = [("çay", 3), ("simit", 2), ("ayran", 3), ("su", 1), ("simit", 2), ("simit", 1), ("çay", 6)];
    let mut income = 0.0;
    for (name, amount) in orders.iter() {
        match shop.sell(name, *amount) {
            Ok(paid) => {
                income += paid;
                println!("sold {} {} for {:.2}", amount, name, paid);
            }
            Err(why) => println!("refused: {}", why),
        }
    }
    shop.restock(5);
    let mut report: Vec<(&String, &u32)> = shop.sales.iter().collect();
    report.sort_by(|a, b| b.1.cmp(a.1).then(a.0.cmp(b.0)));
    println!("income {:.2}; sales {:?}", income, report);
    for item in &shop.items {
        println!("{:<6} {:>3} left at {:>6.2}", item.name, item.stock, item.price);
    }
    let value: f64 = shop.items.iter().map(|i| i.price * i.stock as f64).sum();
    println!("stock worth {:.1}", value);
}
