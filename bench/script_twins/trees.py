# Binary trees: builds and walks many short-lived trees beside one that lives long.
class Node:
    __slots__ = ("left", "right")

    def __init__(self, left, right):
        self.left = left
        self.right = right


def make(depth):
    if depth == 0:
        return Node(None, None)
    return Node(make(depth - 1), make(depth - 1))


def check(node):
    if node.left is not None and node.right is not None:
        return 1 + check(node.left) + check(node.right)
    return 1


def main():
    max_depth = 14
    long_lived = make(max_depth)
    depth = 4
    while depth <= max_depth:
        iterations = 1 << (max_depth - depth + 4)
        total = 0
        for _ in range(iterations):
            total += check(make(depth))
        print(f"{iterations} trees of depth {depth} check {total}")
        depth += 2
    print(f"long lived tree of depth {max_depth} check {check(long_lived)}")


main()
