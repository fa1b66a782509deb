// Each integer type at its edges: the operators, checked, saturating and wrapping methods, `!`, shifts and casts.
// One function a type, for the type of every value here comes from what the function declares.

fn u8_row() {
    let max: u8 = u8::MAX;
    let min: u8 = u8::MIN;
    let one: u8 = 1;
    let two: u8 = 2;
    let zero: u8 = 0;
    let mid = max / 2 + 1;
    println!("u8: {} {} {} {} {}", max, min, mid, u8::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(u8::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(u8::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (u8::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == u8::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64);
    println!("  min as {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64);
    println!("  from floats {} {} {} {} {} {}", 300.7 as u8, -1.5 as u8, 1e30 as u8, -1e30 as u8, (0.0 / 0.0) as u8, max as f64);
    println!("  parse {:?} {:?} {:?}", "255".parse::<u8>(), "300000000000000000000".parse::<u8>().is_err(), "-1".parse::<u8>().ok());
    println!("  unsigned {:?} {} {} {}", one.checked_neg(), zero.wrapping_neg(), max.is_power_of_two(), mid.is_power_of_two());
}

fn u16_row() {
    let max: u16 = u16::MAX;
    let min: u16 = u16::MIN;
    let one: u16 = 1;
    let two: u16 = 2;
    let zero: u16 = 0;
    let mid = max / 2 + 1;
    println!("u16: {} {} {} {} {}", max, min, mid, u16::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(u16::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(u16::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (u16::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == u16::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64);
    println!("  min as {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64);
    println!("  from floats {} {} {} {} {} {}", 300.7 as u16, -1.5 as u16, 1e30 as u16, -1e30 as u16, (0.0 / 0.0) as u16, max as f64);
    println!("  parse {:?} {:?} {:?}", "65535".parse::<u16>(), "300000000000000000000".parse::<u16>().is_err(), "-1".parse::<u16>().ok());
    println!("  unsigned {:?} {} {} {}", one.checked_neg(), zero.wrapping_neg(), max.is_power_of_two(), mid.is_power_of_two());
}

fn u32_row() {
    let max: u32 = u32::MAX;
    let min: u32 = u32::MIN;
    let one: u32 = 1;
    let two: u32 = 2;
    let zero: u32 = 0;
    let mid = max / 2 + 1;
    println!("u32: {} {} {} {} {}", max, min, mid, u32::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(u32::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(u32::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (u32::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == u32::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64);
    println!("  min as {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64);
    println!("  from floats {} {} {} {} {} {}", 300.7 as u32, -1.5 as u32, 1e30 as u32, -1e30 as u32, (0.0 / 0.0) as u32, max as f64);
    println!("  parse {:?} {:?} {:?}", "4294967295".parse::<u32>(), "300000000000000000000".parse::<u32>().is_err(), "-1".parse::<u32>().ok());
    println!("  unsigned {:?} {} {} {}", one.checked_neg(), zero.wrapping_neg(), max.is_power_of_two(), mid.is_power_of_two());
}

fn u64_row() {
    let max: u64 = u64::MAX;
    let min: u64 = u64::MIN;
    let one: u64 = 1;
    let two: u64 = 2;
    let zero: u64 = 0;
    let mid = max / 2 + 1;
    println!("u64: {} {} {} {} {}", max, min, mid, u64::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(u64::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(u64::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (u64::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == u64::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64);
    println!("  min as {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64);
    println!("  from floats {} {} {} {} {} {}", 300.7 as u64, -1.5 as u64, 1e30 as u64, -1e30 as u64, (0.0 / 0.0) as u64, max as f64);
    println!("  parse {:?} {:?} {:?}", "18446744073709551615".parse::<u64>(), "300000000000000000000".parse::<u64>().is_err(), "-1".parse::<u64>().ok());
    println!("  unsigned {:?} {} {} {}", one.checked_neg(), zero.wrapping_neg(), max.is_power_of_two(), mid.is_power_of_two());
}

fn usize_row() {
    let max: usize = usize::MAX;
    let min: usize = usize::MIN;
    let one: usize = 1;
    let two: usize = 2;
    let zero: usize = 0;
    let mid = max / 2 + 1;
    println!("usize: {} {} {} {} {}", max, min, mid, usize::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(usize::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(usize::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (usize::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == usize::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64);
    println!("  min as {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64);
    println!("  from floats {} {} {} {} {} {}", 300.7 as usize, -1.5 as usize, 1e30 as usize, -1e30 as usize, (0.0 / 0.0) as usize, max as f64);
    println!("  parse {:?} {:?} {:?}", "18446744073709551615".parse::<usize>(), "300000000000000000000".parse::<usize>().is_err(), "-1".parse::<usize>().ok());
    println!("  unsigned {:?} {} {} {}", one.checked_neg(), zero.wrapping_neg(), max.is_power_of_two(), mid.is_power_of_two());
}

fn i8_row() {
    let max: i8 = i8::MAX;
    let min: i8 = i8::MIN;
    let one: i8 = 1;
    let two: i8 = 2;
    let zero: i8 = 0;
    let mid = max / 2 + 1;
    println!("i8: {} {} {} {} {}", max, min, mid, i8::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(i8::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(i8::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (i8::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == i8::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64);
    println!("  min as {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64);
    println!("  from floats {} {} {} {} {} {}", 300.7 as i8, -1.5 as i8, 1e30 as i8, -1e30 as i8, (0.0 / 0.0) as i8, max as f64);
    println!("  parse {:?} {:?} {:?}", "-128".parse::<i8>(), "300000000000000000000".parse::<i8>().is_err(), "-1".parse::<i8>().ok());
    println!("  signed {:?} {:?} {} {} {} {} {:?}", min.checked_neg(), min.checked_abs(), min.wrapping_neg(), min.wrapping_abs(), (-one).signum(), min.rem_euclid(7), min.checked_div(-one));
}

fn i16_row() {
    let max: i16 = i16::MAX;
    let min: i16 = i16::MIN;
    let one: i16 = 1;
    let two: i16 = 2;
    let zero: i16 = 0;
    let mid = max / 2 + 1;
    println!("i16: {} {} {} {} {}", max, min, mid, i16::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(i16::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(i16::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (i16::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == i16::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64);
    println!("  min as {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64);
    println!("  from floats {} {} {} {} {} {}", 300.7 as i16, -1.5 as i16, 1e30 as i16, -1e30 as i16, (0.0 / 0.0) as i16, max as f64);
    println!("  parse {:?} {:?} {:?}", "-32768".parse::<i16>(), "300000000000000000000".parse::<i16>().is_err(), "-1".parse::<i16>().ok());
    println!("  signed {:?} {:?} {} {} {} {} {:?}", min.checked_neg(), min.checked_abs(), min.wrapping_neg(), min.wrapping_abs(), (-one).signum(), min.rem_euclid(7), min.checked_div(-one));
}

fn i32_row() {
    let max: i32 = i32::MAX;
    let min: i32 = i32::MIN;
    let one: i32 = 1;
    let two: i32 = 2;
    let zero: i32 = 0;
    let mid = max / 2 + 1;
    println!("i32: {} {} {} {} {}", max, min, mid, i32::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(i32::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(i32::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (i32::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == i32::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64);
    println!("  min as {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64);
    println!("  from floats {} {} {} {} {} {}", 300.7 as i32, -1.5 as i32, 1e30 as i32, -1e30 as i32, (0.0 / 0.0) as i32, max as f64);
    println!("  parse {:?} {:?} {:?}", "-2147483648".parse::<i32>(), "300000000000000000000".parse::<i32>().is_err(), "-1".parse::<i32>().ok());
    println!("  signed {:?} {:?} {} {} {} {} {:?}", min.checked_neg(), min.checked_abs(), min.wrapping_neg(), min.wrapping_abs(), (-one).signum(), min.rem_euclid(7), min.checked_div(-one));
}

fn i64_row() {
    let max: i64 = i64::MAX;
    let min: i64 = i64::MIN;
    let one: i64 = 1;
    let two: i64 = 2;
    let zero: i64 = 0;
    let mid = max / 2 + 1;
    println!("i64: {} {} {} {} {}", max, min, mid, i64::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(i64::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(i64::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (i64::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == i64::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64);
    println!("  min as {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64);
    println!("  from floats {} {} {} {} {} {}", 300.7 as i64, -1.5 as i64, 1e30 as i64, -1e30 as i64, (0.0 / 0.0) as i64, max as f64);
    println!("  parse {:?} {:?} {:?}", "-9223372036854775808".parse::<i64>(), "300000000000000000000".parse::<i64>().is_err(), "-1".parse::<i64>().ok());
    println!("  signed {:?} {:?} {} {} {} {} {:?}", min.checked_neg(), min.checked_abs(), min.wrapping_neg(), min.wrapping_abs(), (-one).signum(), min.rem_euclid(7), min.checked_div(-one));
    let mut last = 0;
    for i in (max - 1)..=max {
        last = i;
    }
    println!("  ranges {:?} {:?} {:?} {} {} {:?} {}", ((max - 2)..=max).collect::<Vec<_>>(), ((max - 2)..max).collect::<Vec<_>>(), (min..=(min + 1)).rev().collect::<Vec<_>>(), (min..(min + 2)).count(), ((max - 1)..=max).contains(&max), ((max - 4)..=max).step_by(2).collect::<Vec<_>>(), last);
    println!("  range texts {:?} {:?} {:?} {:?} {:?}", (max - 1)..=max, min.., ..=max, ..max, ..);
}

fn u128_row() {
    let max: u128 = u128::MAX;
    let min: u128 = u128::MIN;
    let one: u128 = 1;
    let two: u128 = 2;
    let zero: u128 = 0;
    let mid = max / 2 + 1;
    println!("u128: {} {} {} {} {}", max, min, mid, u128::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(u128::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(u128::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (u128::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == u128::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64, max as u128, max as i128);
    println!("  min as {} {} {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64, min as u128, min as i128);
    println!("  from floats {} {} {} {} {} {}", 300.7 as u128, -1.5 as u128, 1e30 as u128, -1e30 as u128, (0.0 / 0.0) as u128, max as f64);
    println!("  parse {:?} {:?} {:?}", "340282366920938463463374607431768211455".parse::<u128>(), "300000000000000000000".parse::<u128>().is_err(), "-1".parse::<u128>().ok());
    println!("  unsigned {:?} {} {} {}", one.checked_neg(), zero.wrapping_neg(), max.is_power_of_two(), mid.is_power_of_two());
}

fn i128_row() {
    let max: i128 = i128::MAX;
    let min: i128 = i128::MIN;
    let one: i128 = 1;
    let two: i128 = 2;
    let zero: i128 = 0;
    let mid = max / 2 + 1;
    println!("i128: {} {} {} {} {}", max, min, mid, i128::BITS, max.count_ones());
    println!("  checked {:?} {:?} {:?} {:?} {:?} {:?} {:?} {:?}", max.checked_add(one), min.checked_sub(one), mid.checked_mul(two), one.checked_div(zero), one.checked_rem(zero), two.checked_pow(i128::BITS - 1), max.checked_sub(one), zero.checked_sub(one));
    println!("  saturating {} {} {} {}", max.saturating_add(one), min.saturating_sub(one), mid.saturating_mul(two), two.saturating_pow(100));
    println!("  wrapping {} {} {} {} {}", max.wrapping_add(one), min.wrapping_sub(one), mid.wrapping_mul(two), two.wrapping_pow(i128::BITS), max.wrapping_mul(max));
    println!("  not and shifts {} {} {} {} {} {}", !zero, !max, !min == max, one << (i128::BITS - 1), max >> 1, min >> 1);
    println!("  hex {:x} {:x} {:b}", max, min, one << 3);
    println!("  arithmetic {} {} {} {} {} {}", max - one, min + one, mid / two, max % 7, max / 3 * 3, (max - mid) * two / two);
    println!("  cmp {} {} {} {:?} {} {}", max > min, mid < max, max == i128::MAX, max.cmp(&min), max.min(mid), min.max(zero));
    println!("  as {} {} {} {} {} {} {} {} {} {} {}", max as u8, max as u16, max as u32, max as u64, max as usize, max as i8, max as i16, max as i32, max as i64, max as u128, max as i128);
    println!("  min as {} {} {} {} {} {} {} {} {} {} {}", min as u8, min as u16, min as u32, min as u64, min as usize, min as i8, min as i16, min as i32, min as i64, min as u128, min as i128);
    println!("  from floats {} {} {} {} {} {}", 300.7 as i128, -1.5 as i128, 1e30 as i128, -1e30 as i128, (0.0 / 0.0) as i128, max as f64);
    println!("  parse {:?} {:?} {:?}", "-170141183460469231731687303715884105728".parse::<i128>(), "300000000000000000000".parse::<i128>().is_err(), "-1".parse::<i128>().ok());
    println!("  signed {:?} {:?} {} {} {} {} {:?}", min.checked_neg(), min.checked_abs(), min.wrapping_neg(), min.wrapping_abs(), (-one).signum(), min.rem_euclid(7), min.checked_div(-one));
}

fn main() {
    u8_row();
    u16_row();
    u32_row();
    u64_row();
    usize_row();
    i8_row();
    i16_row();
    i32_row();
    i64_row();
    u128_row();
    i128_row();
    let v = vec![1, 2, 3, 4, 5];
    println!("{:?} {:?} {}", &v[v.len().saturating_sub(2)..], &v[v.len().saturating_sub(9)..], v.len() - 1);
    let mut hash: u32 = 5381;
    for c in "the quick brown fox jumps over the lazy dog".chars() {
        hash = hash.wrapping_mul(33).wrapping_add(c as u32);
    }
    let mut fnv: u64 = 0xcbf29ce484222325;
    for b in "the quick brown fox".bytes() {
        fnv ^= b as u64;
        fnv = fnv.wrapping_mul(0x100000001b3);
    }
    let smallest: i64 = -9223372036854775808;
    println!("{} {} {} {} {}", hash, fnv, !0u32 == u32::MAX, -9223372036854775808i64, smallest);
}
