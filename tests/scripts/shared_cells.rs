// A small graph of nodes that share their neighbours (without a cycle, which Rc never frees), and a ledger that lends its accounts out: what Rc and
// RefCell are for, with borrows that end where they must.
use std::cell::{Cell, Ref, RefCell, RefMut};
use std::collections::HashMap;
use std::rc::Rc;

#[derive(Debug)]
struct Node {
    name: String,
    visits: Cell<u32>,
    edges: RefCell<Vec<Rc<Node>>>,
}

impl Node {
    fn new(name: &str) -> Rc<Node> {
        Rc::new(Node { name: name.to_string(), visits: Cell::new(0), edges: RefCell::new(Vec::new()) })
    }

    fn link(from: &Rc<Node>, to: &Rc<Node>) {
        from.edges.borrow_mut().push(Rc::clone(to));
    }

    fn walk(&self, depth: usize, seen: &mut Vec<String>) {
        self.visits.set(self.visits.get() + 1);
        if depth == 0 || seen.contains(&self.name) {
            return;
        }
        seen.push(self.name.clone());
        for next in self.edges.borrow().iter() {
            next.walk(depth - 1, seen);
        }
    }
}

struct Ledger {
    accounts: RefCell<HashMap<String, i64>>,
    log: RefCell<Vec<String>>,
}

impl Ledger {
    fn account(&self, name: &str) -> RefMut<HashMap<String, i64>> {
        let mut accounts = self.accounts.borrow_mut();
        accounts.entry(name.to_string()).or_insert(0);
        accounts
    }

    fn total(&self) -> i64 {
        self.accounts.borrow().values().sum()
    }

    fn entries(&self) -> Ref<Vec<String>> {
        self.log.borrow()
    }

    fn move_money(&self, from: &str, to: &str, amount: i64) -> Result<(), String> {
        {
            let mut accounts = self.account(from);
            let balance = accounts[from];
            if balance < amount {
                return Err(format!("{} has only {}", from, balance));
            }
            *accounts.get_mut(from).unwrap() -= amount;
        }
        *self.account(to).get_mut(to).unwrap() += amount;
        self.log.borrow_mut().push(format!("{} -> {}: {}", from, to, amount));
        Ok(())
    }
}

fn settle(mut log: RefMut<Vec<String>>, ledger: &Ledger) -> usize {
    log.push(String::from("settled"));
    drop(log);
    ledger.entries().len()
}

fn main() {
    let a = Node::new("a");
    let b = Node::new("b");
    let c = Node::new("c");
    Node::link(&a, &b);
    Node::link(&b, &c);
    Node::link(&a, &c);
    let mut seen = Vec::new();
    a.walk(5, &mut seen);
    println!("{:?} {} {} {}", seen, a.visits.get(), b.visits.get(), c.visits.get());
    println!("{} edges from a, {} from c", a.edges.borrow().len(), c.edges.borrow().len());

    let ledger = Ledger { accounts: RefCell::new(HashMap::new()), log: RefCell::new(Vec::new()) };
    *ledger.account("ayşe").get_mut("ayşe").unwrap() += 100;
    for (from, to, amount) in [("ayşe", "mehmet", 30), ("mehmet", "ayşe", 50), ("mehmet", "can", 10)] {
        match ledger.move_money(from, to, amount) {
            Ok(()) => println!("moved {}", amount),
            Err(why) => println!("refused: {}", why),
        }
    }
    let mut names: Vec<(String, i64)> = ledger.accounts.borrow().iter().map(|(k, v)| (k.clone(), *v)).collect();
    names.sort();
    println!("{:?} total {}", names, ledger.total());
    println!("{}", settle(ledger.log.borrow_mut(), &ledger));
    for line in ledger.entries().iter() {
        println!("{}", line);
    }

    let queue = RefCell::new(vec![3, 1, 2]);
    while let Some(next) = {
        let mut q = queue.borrow_mut();
        q.sort();
        q.pop()
    } {
        if next > 1 {
            queue.borrow_mut().push(next - 2);
        }
        print!("{} ", next);
    }
    println!("{:?}", queue);

    let held = queue.borrow_mut();
    println!("{:?}", queue);
    drop(held);
    println!("{:?}", queue);
}
