// A small bank: parsing lines, enums with fields, errors that are shown, and sorted reports.
use std::collections::BTreeMap;
use std::collections::HashMap;
use std::fmt;

#[derive(Debug, Clone, PartialEq)]
enum Kind {
    Deposit,
    Withdrawal,
    Transfer { to: String },
}

#[derive(Debug, Clone)]
struct Entry {
    day: u32,
    account: String,
    kind: Kind,
    cents: i64,
}

#[derive(Debug)]
enum LedgerError {
    Overdrawn { account: String, short: i64 },
    Unknown(String),
}

impl fmt::Display for LedgerError {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match self {
            LedgerError::Overdrawn { account, short } => {
                write!(f, "{} would be short by {}", account, money(*short))
            }
            LedgerError::Unknown(name) => write!(f, "no account named {}", name),
        }
    }
}

fn money(cents: i64) -> String {
    let sign = if cents < 0 { "-" } else { "" };
    let cents = cents.abs();
    format!("{}{}.{:02}", sign, cents / 100, cents % 100)
}

struct Bank {
    balances: HashMap<String, i64>,
    history: Vec<Entry>,
}

impl Bank {
    fn new(names: &[&str]) -> Bank {
        let mut balances = HashMap::new();
        for name in names {
            balances.insert(name.to_string(), 0);
        }
        Bank { balances, history: Vec::new() }
    }

    fn balance(&self, name: &str) -> Result<i64, LedgerError> {
        self.balances.get(name).copied().ok_or_else(|| LedgerError::Unknown(name.to_string()))
    }

    fn apply(&mut self, entry: &Entry) -> Result<(), LedgerError> {
        let current = self.balance(&entry.account)?;
        match &entry.kind {
            Kind::Deposit => {
                self.balances.insert(entry.account.clone(), current + entry.cents);
            }
            Kind::Withdrawal => {
                if current < entry.cents {
                    return Err(LedgerError::Overdrawn { account: entry.account.clone(), short: entry.cents - current });
                }
                self.balances.insert(entry.account.clone(), current - entry.cents);
            }
            Kind::Transfer { to } => {
                let target = self.balance(to)?;
                if current < entry.cents {
                    return Err(LedgerError::Overdrawn { account: entry.account.clone(), short: entry.cents - current });
                }
                self.balances.insert(entry.account.clone(), current - entry.cents);
                self.balances.insert(to.clone(), target + entry.cents);
            }
        }
        self.history.push(entry.clone());
        Ok(())
    }
}

fn parse_line(line: &str) -> Option<Entry> {
    let parts: Vec<&str> = line.split_whitespace().collect();
    if parts.len() < 4 {
        return None;
    }
    let day: u32 = parts[0].parse().ok()?;
    let account = parts[1].to_string();
    let amount = parts[3].parse::<f64>().ok()?;
    let cents = (amount * 100.0).round() as i64;
    let kind = match parts[2] {
        "in" => Kind::Deposit,
        "out" => Kind::Withdrawal,
        "to" if parts.len() == 5 => Kind::Transfer { to: parts[4].to_string() },
        _ => return None,
    };
    Some(Entry { day, account, kind, cents })
}

fn main() {
    let input = "1 ada in 120.50
1 bora in 40
2 ada out 20.25
2 bora to 15.10 ada
3 cem in 5
3 bora out 100
4 ada to 50 cem
4 ada to 1 deniz
5 bogus
6 cem out 55.00";

    let mut bank = Bank::new(&["ada", "bora", "cem"]);
    let mut rejected = Vec::new();
    for (number, line) in input.lines().enumerate() {
        match parse_line(line) {
            None => rejected.push(format!("line {}: cannot read {:?}", number + 1, line)),
            Some(entry) => {
                if let Err(error) = bank.apply(&entry) {
                    rejected.push(format!("line {}: {}", number + 1, error));
                }
            }
        }
    }

    let mut names: Vec<&String> = bank.balances.keys().collect();
    names.sort();
    println!("{:<8}|{:>10}", "account", "balance");
    println!("{}", "-".repeat(19));
    for name in &names {
        println!("{:<8}|{:>10}", name, money(bank.balances[*name]));
    }
    println!();
    for line in &rejected {
        println!("{}", line);
    }

    let mut per_day: BTreeMap<u32, (usize, i64)> = BTreeMap::new();
    for entry in &bank.history {
        let slot = per_day.entry(entry.day).or_insert((0, 0));
        slot.0 += 1;
        slot.1 += entry.cents;
    }
    for (day, (count, cents)) in &per_day {
        println!("day {day}: {count} entries moving {}", money(*cents));
    }

    let transfers: Vec<String> = bank
        .history
        .iter()
        .filter_map(|e| match &e.kind {
            Kind::Transfer { to } => Some(format!("{}->{}", e.account, to)),
            _ => None,
        })
        .collect();
    println!("transfers: {}", transfers.join(", "));
    let largest = bank.history.iter().max_by_key(|e| e.cents).map(|e| (e.account.as_str(), e.cents));
    println!("largest: {:?}", largest);
    let total: i64 = bank.balances.values().sum();
    println!("total {} in {} accounts, mean {:.3}", money(total), bank.balances.len(), total as f64 / 300.0);
    let deposits = bank.history.iter().filter(|e| e.kind == Kind::Deposit).count();
    println!("{deposits} deposits, first {:?}", bank.history.first().map(|e| &e.kind));
}
