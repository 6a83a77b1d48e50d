#!/usr/bin/env python3
"""Checks every number that a text for users states of a program against
what the program does. The operands must be those that its main flow gives
its routines (called_with in tests/expected.sh), and the results those that
it prints where printed_by puts them. The counts (calls, passes,
multiplications, digits) must be what the operands give by the routine's
method, computed here in exact arithmetic.

  claims.py [--every-sentence] PROGRAM TEXT PRINTED

TEXT holds what the text says of PROGRAM (a manual page's DESCRIPTION, or a
README's entry for it), and PRINTED holds what the program prints. Each
statement with a number is a claim below. A number in TEXT that no claim
covers fails, and so does a claim whose number is not the program's. This
check also compares the empty lines that come first with the output.
package.sh checks the rest of how lines begin and end ("two spaces", "a line
end") against the output.
"""
import os
import re
import sys

# The count words that the texts write out, shared by every check of them.
COUNT_WORDS = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
               "eleven", "twelve"]
# What names a signal or an exit status, in any case, for the checks that
# fail one that no rule reads: a SIG name, "signal N", and a status, code or
# exit value of a number ("exit status 1", "statuses 0 and 1", "code 7",
# "returns 2", "$? = 1").
SIGNALS_AND_STATUSES = re.compile(
    r"(?-i:\bSIG[A-Z0-9]+\b)|\bsig(?:hup|int|quit|ill|trap|abrt|iot|bus|fpe|kill|usr[12]|segv|pipe|alrm|term|stkflt"
    r"|chld|cont|stop|tstp|ttin|ttou|urg|xcpu|xfsz|vtalrm|prof|winch|io|poll|pwr|sys)\w*|\bsignal\s+\d+"
    r"|\b(?:exit\s+(?:status|code|value)|status(?:es)?|code)(?:\s+of)?[\s(-]*\d+|\breturns?\s+\d+|\$\?\s*=\s*\d+",
    re.I)
# The number words of a description (not "one" nor "two", which the texts use
# as words: "the top one", "one character", "two numbers").
WORDS = {word: n for n, word in enumerate(COUNT_WORDS, 1) if n > 2} | {"fifty": 50, "once": 1, "twice": 2}
# A number is digits, or groups of three after the first joined by commas
# (838,457,136); a number of other groups ("83,8457,136") is none.
NUMBER = r"(?<![\d,])(?:\d{1,3}(?:,\d{3})+|\d+)(?![\d]|,\d)|\b(?:" + "|".join(WORDS) + r")\b"
# The ordinals of a description, which a claim reads as numbers too.
ORDINALS = {"first": 1, "second": 2, "third": 3, "last": -1}
# What a text holds that may be a number: a run of digits and commas, whole,
# which a claim must read as a NUMBER.
NUMBER_TEXT = r"\d[\d,]*\d|\d|\b(?:" + "|".join(list(WORDS) + list(ORDINALS)) + r")\b"
# What a text says of the output's shape, which package.sh checks word for
# word: how its lines begin and end, and the empty lines that come first.
SHAPE = re.compile(r"\b(?:two|three) (?:spaces|line ends)\b|\b(?:" + "|".join(COUNT_WORDS) + r") empty lines\b"
                   r"|\bIts (?:\w+ )?(?:line|text) ends with [^.]*\."
                   r"|\bThis text begins with \"[^\"]\", not with a space\.", re.I)


# The sentences of a manual page's DESCRIPTION, or of README.txt's entry for
# a program, that state no number: the statements of package/statements.txt,
# which package.sh proves by their cases, and each text's own words on its
# output (SHAPE). With --every-sentence, a sentence that is none of these and
# holds no claim fails, since the page would then say more than the checks
# prove.
def statement_lines():
    """{name: (the cases that prove it, [(line number, line) of its words])}
    of package/statements.txt, in its order."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found, name = {}, None
    with open(os.path.join(root, "package", "statements.txt")) as f:
        for number, line in enumerate(f.read().splitlines(), 1):
            if line.startswith("= "):
                name, *cases = line[2:].split()
                found[name] = ([c for c in cases if c != "-"], [])
            elif name and line and not line.startswith("#"):
                found[name][1].append((number, line))
    return found


def statement_entries():
    """{name: (the cases that prove it, its words)} of package/statements.txt."""
    return {name: (cases, " ".join(" ".join(line for _, line in lines).split()))
            for name, (cases, lines) in statement_lines().items()}


def statements():
    return [words for _, words in statement_entries().values()]


def value(token):
    token = token.lower()
    if token in ORDINALS:
        return ORDINALS[token]
    return WORDS[token] if token in WORDS else int(token.replace(",", ""))


def fib(n):
    a, b = 0, 1
    for _ in range(n):
        a, b = b, a + b
    return a


def numbers(text):
    return [int(t) for t in re.findall(r"-?\d+", text)]


def expected_table(table):
    """{program: row} of the table TABLE of tests/expected.sh."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with open(os.path.join(root, "tests", "expected.sh")) as f:
        text = f.read()
    body = re.search(rf"^declare -A {table}=\(\n(.*?)^\)", text, re.S | re.M)
    if not body:
        raise SystemExit(f"tests/expected.sh has no table {table}")
    return dict(re.findall(r"^  \[(\w+)\]='([^'\n]*)'$", body.group(1), re.M))


class Printed(list):
    """The numbers that a program printed, in order, with what
    tests/expected.sh proves of each (its tests fail otherwise): printed_by
    names the routine whose result each is ("-" for none), and called_with
    the operands that the main flow gives each routine. A claim reads a
    result by its routine and an operand by its place in the call, so that
    the order of the output matters only where a claim is about order."""

    def __init__(self, program, printed):
        super().__init__(numbers(printed))
        self.by = [r.split(":")[0] for r in expected_table("printed_by").get(program, "").split()]
        self.calls = {name: tuple(int(n) for n in args.split(","))
                      for name, args in re.findall(r"(\w+)\(([-\d,]*)\)",
                                                   expected_table("called_with").get(program, ""))}

    def results(self, routine):
        """The numbers printed as ROUTINE's result."""
        return [n for n, by in zip(self, self.by) if by == routine]

    def result(self, routine):
        found = self.results(routine)
        return found[0] if found else None

    def operands(self, routine):
        return self.calls.get(routine, ())

    def unnamed(self):
        """The numbers that no routine gives, in order: operands, digits."""
        return [n for n, by in zip(self, self.by) if by == "-"]


# The claims of each program. CLAIMS names one function per program, which
# returns the program's rows. A row is a pattern with the numbers as groups,
# and a check of those numbers against the facts; the check returns what is
# wrong, or None. OUT is what the program printed (a Printed), and TEXT is
# the text read. A program with no function here has the rows of
# printed_claims: its text may state only numbers that it prints. A program
# whose text states counts or bounds needs a function here, named in CLAIMS.
def printed_claims(out, text):
    return [(rf"({NUMBER})", lambda n: None if n in out else f"{n} is no number that the program prints ({out})")]


def mulmod_claims(out, text):
    a, b, m = out.operands("mul_mod_halving") or (0, 0, 1)
    results = out.results("mul_mod_halving") + out.results("mul_mod_adding")
    return [
        (rf"({NUMBER}) (?:×|\*|·|x) ({NUMBER}) mod(?:ulo)? ({NUMBER})",
         lambda x, y, z: None if (x, y, z) == (a, b, m) == out.operands("mul_mod_adding")
         and results == [x * y % z] * 2 and x < z
         else f"{x} * {y} mod {z} is {x * y % z}; the program computes {a} * {b} mod {m} and prints {results}"),
        (rf"\(({NUMBER}) (?:calls|steps)\)",
         lambda n: None if n == a.bit_length() + 1
         else f"halving {a} makes {a.bit_length() + 1} calls, one a bit and one more, not {n}"),
        (rf"({NUMBER}) (?:times|additions)",
         lambda n: None if n == b else f"the adding loop makes {b} passes, not {n}"),
        (rf"reaches 2\^({NUMBER})",
         lambda n: None if n == 31 and 2 * (m - 1) < 2 ** 31
         else f"the largest value formed is 2 * {m - 1}, against 2^{n}"),
        (rf"mod(?:ulo)? \d+ ({NUMBER}):",
         lambda n: None if n == len(results) else f"it prints the product {len(results)} times, not {n}"),
        # A step adds a residue to a residue: the sum holds m at most once.
        (rf"subtract\w* the modulus at most ({NUMBER})",
         lambda n: None if n == 2 * (m - 1) // m
         else f"a sum of two residues holds {m} at most {2 * (m - 1) // m} times, not {n}"),
        (r"\bat once\b", lambda: None),  # a time, not a count
        # The factor that the loop adds (its first operand), as many times
        # as the other says.
        (rf"adding the (first|second) factor ({NUMBER}) times",
         lambda k, n: None if (k, n) == (1, b)
         else f"the adding loop adds the first factor, {a}, {b} times, not the {('first', 'second')[k - 1]} "
              f"{n} times"),
        # The factor that halving takes (its first operand), and so its calls.
        (rf"halving the (first|second) factor[^()]*\(({NUMBER}) (?:calls|steps)\)",
         lambda k, n: None if (k, n) == (1, a.bit_length() + 1)
         else f"mul_mod_halving halves the first factor, {a}, in {a.bit_length() + 1} calls, not the "
              f"{('first', 'second')[k - 1]} in {n}"),
        # The two results, the product printed twice: the first before the loop.
        (r"[Tt]he (first) result (?:shows|is printed) at once, the (second) after",
         lambda first, second: None if (first, second) == (1, 2) and len(results) == 2
         else f"the results are the first and the second of the {len(results)} printed"),
    ]


def power_claims(out, routine):
    """The rows that both powmod programs state: the power and its exponent."""
    base, exponent, m = out.operands(routine) or (0, 0, 1)
    result = out.result(routine)
    return [
        (rf"({NUMBER}) to the power ({NUMBER}),? modulo ({NUMBER})"
         rf"|({NUMBER})\^({NUMBER}) mod(?:ulo)? ({NUMBER})",
         lambda *g: (lambda x, e, z: None if (x, e, z) == (base, exponent, m)
                     and pow(x, e, z) == result
                     else f"{x}^{e} mod {z} is {pow(x, e, z)}; the program computes "
                          f"{base}^{exponent} mod {m} = {result}")(
             *[v for v in g if v is not None])),
        (rf"bits of ({NUMBER})",
         lambda e: None if e == exponent else f"the exponent is {exponent}, not {e}"),
    ]


def powmod_ltr_claims(out, text):
    m = (out.operands("pow_mod_ltr") or (0, 0, 1))[2]
    return power_claims(out, "pow_mod_ltr") + [
        (r"bit that is (1)\b", lambda bit: None),  # what a set bit is
        # The way it walks the bits, by its name: from the left, the top.
        (r"\bleast significant\b|\bbottom bit\b",
         lambda: "pow_mod_ltr walks the exponent's bits from the most significant one down"),
        (rf"fits in ({NUMBER}) bits",
         lambda n: None if n == 32 and (m - 1) ** 2 < 2 ** 31
         else f"{m - 1}^2 does not fit in {n} signed bits"),
    ]


def powmod_rtl_claims(out, text):
    _, exponent, m = out.operands("pow_mod_repeated") or (0, 0, 1)
    result = out.result("pow_mod_rtl")
    return power_claims(out, "pow_mod_rtl") + [
        # The way it takes the bits, by its name: from the right, the bottom.
        (r"\bmost significant\b|\btop bit\b",
         lambda: "pow_mod_rtl takes the exponent's bits from the least significant one up"),
        (rf"by ({NUMBER}) multiplications",
         lambda n: None if n == exponent
         else f"the plain way makes {exponent} multiplications, not {n}"),
        # The plain way's result, printed after the first one.
        (r"prints it below the (first)",
         lambda k: None if k == 1 and out.results("pow_mod_repeated") == [result] and out[-1] == result
         and out.operands("pow_mod_repeated") == out.operands("pow_mod_rtl")
         else f"the result {result} is printed {out.count(result)} times"),
    ]


def invmod_claims(out, text):
    a, m = out.operands("inverse_mod") or (0, 1)
    inverse, verified = out.result("inverse_mod"), out.result("product_at_most_m")
    return [
        (rf"(?:inverse of|multiplied by) ({NUMBER}),? modulo ({NUMBER})",
         lambda x, z: None if (x, z) == (a, m) and a * inverse % m == 1
         else f"the program inverts {a} modulo {m} (to {inverse}), not {x} modulo {z}"),
        (rf"\[0, ({NUMBER})\)", lambda z: None if z == m else f"the modulus is {m}, not {z}"),
        (rf"(?:comes down to|gives) ({NUMBER})",
         lambda n: None if n == verified == 1 else f"the check comes to {verified}, not {n}"),
        (rf"(?:times|coefficient of) ({NUMBER})",
         lambda x: None if x == a else f"the number is {a}, not {x}"),
    ]


def digitmod_claims(out, text):
    # Printed with no routine of its own: the digits, the number, the modulus
    # and the native remainder, in that order.
    *digits, number, _, native = out.unnamed() or [0, 0, 0, 0]
    (m,) = out.operands("digits_mod") or (1,)
    remainders = [native] + out.results("digits_mod")
    return [
        (rf"(?:[Hh]olds ({NUMBER})|({NUMBER}) held) as its ({NUMBER}) decimal digits",
         lambda *g: (lambda x, n: None if x == number == int("".join(map(str, digits))) and n == len(digits)
         else f"the program holds {number} as {len(digits)} digits, not {x} as {n}")(
             *[v for v in g if v is not None])),
        (rf"modulo ({NUMBER})",
         lambda z: None if z == m and [number % z] * 2 == remainders
         else f"{number} mod {z} is {number % z}; the program prints {remainders} modulo {m}"),
        (rf"modulo \d+ ({NUMBER}):",
         lambda n: None if n == remainders.count(number % m)
         else f"it prints the remainder {remainders.count(number % m)} times, not {n}"),
    ]


def fibmod_claims(out, text):
    n, m = out.operands("fib_mod_binary") or (0, 1)
    result = out.result("fib_mod_binary")
    return [
        (rf"F\(({NUMBER})\) mod(?:ulo)? ({NUMBER})|the ({NUMBER})th Fibonacci number modulo ({NUMBER})",
         lambda *g: (lambda k, z: None if (k, z) == (n, m) and fib(k) % z == result
                     else f"F({k}) mod {z} is {fib(k) % z}; the program prints F({n}) mod {m} "
                          f"= {result}")(*[v for v in g if v is not None])),
        (rf"F\(0\) = (0) and F\(1\) = (1)", lambda x, y: None),  # the definition
        (rf"below ({NUMBER})", lambda z: None if z == m else f"the modulus is {m}, not {z}"),
        (rf"({NUMBER}) (?:passes|steps) instead of ({NUMBER})",
         lambda p, k: None if p == n.bit_length() and k == n
         else f"F({n}) by doubling takes {n.bit_length()} passes, one a bit of {n}, against {n} "
              f"steps; not {p} against {k}"),
        (rf"F\(({NUMBER})\) = ({NUMBER}) is a multiple of ({NUMBER})"
         rf"|The ({NUMBER})th Fibonacci number, ({NUMBER}), is a multiple of ({NUMBER})",
         lambda *g: (lambda k, v, z: None if (k, v, z) == (n, fib(n), m) and v % z == 0
                     else f"F({k}) is {fib(k)}, which mod {z} is {fib(k) % z}")(
             *[v for v in g if v is not None])),
    ]


CLAIMS = {
    "mulmod": mulmod_claims,
    "powmod_ltr": powmod_ltr_claims,
    "powmod_rtl": powmod_rtl_claims,
    "invmod": invmod_claims,
    "digitmod": digitmod_claims,
    "fibmod": fibmod_claims,
}


def normalized(pieces):
    """The text of PIECES, [(line number, text)], each run of white space
    made one space as problems() reads it, and the line number of each of
    its characters."""
    text, origin = "", []
    for number, piece in pieces:
        for word in piece.split():
            if text:
                text += " "
                origin.append(number)
            text += word
            origin.extend([number] * len(word))
    return text, origin


def problems_at(program, text, printed, every_sentence=False):
    """What TEXT says of PROGRAM that is not so of what it PRINTED, each as
    (where it stands in TEXT with each run of white space made one space,
    the problem)."""
    text = " ".join(text.split())
    found, covered = [], []
    for pattern, check in CLAIMS.get(program, printed_claims)(Printed(program, printed), text):
        for match in re.finditer(pattern, text):
            groups = [value(g) if g is not None else None for g in match.groups()]
            problem = check(*groups)
            if problem:
                first = next((match.start(i) for i, g in enumerate(match.groups(), 1) if g is not None),
                             match.start())
                found.append((first, f"\"{match.group(0)}\": {problem}"))
            covered.append(match.span())
    # The empty lines that the text says come first, against the output.
    counts = {word: n for n, word in enumerate(COUNT_WORDS, 1)} | {"an": 1}
    for match in re.finditer(r"\b(" + "|".join(counts) + r") empty lines? comes? first", text, re.I):
        said = counts[match.group(1).lower()]
        empty = len(printed) - len(printed.lstrip("\n"))
        if said != empty:
            found.append((match.start(), f"\"{match.group(0)}\": {empty} empty lines come first, not {said}"))
        covered.append(match.span())
    # No line end last: the output ends without one.
    for match in re.finditer(r"\bno line end (last)\b", text):
        if printed.endswith("\n"):
            found.append((match.start(1), f"\"{match.group(0)}\": the output ends with a line end"))
        covered.append(match.span())
    for match in SHAPE.finditer(text):
        covered.append(match.span())
    if every_sentence:
        known = statements()
        at = 0
        for sentence in re.split(r"(?<=[.])\s+(?=[A-Z“\"])", text):
            start = text.index(sentence, at)
            at = start + len(sentence)
            claimed = any(s < at and start < e for s, e in covered)
            if sentence.strip() and not claimed and sentence.strip() not in known:
                found.append((start, f"a sentence that no check covers: \"{sentence}\""))
    for match in re.finditer(NUMBER_TEXT, text, re.I):
        if not any(start <= match.start() and match.end() <= end for start, end in covered):
            context = text[max(0, match.start() - 30):match.end() + 30]
            found.append((match.start(), f"a number that no check covers: {match.group(0)} in \"...{context}...\""))
    return sorted(found, key=lambda f: f[0])


def problems(program, text, printed, every_sentence=False):
    """What TEXT says of PROGRAM that is not so of what it PRINTED."""
    return [problem for _, problem in problems_at(program, text, printed, every_sentence)]


def main():
    args = sys.argv[1:]
    every_sentence = args[:1] == ["--every-sentence"]
    if every_sentence:
        args = args[1:]
    if len(args) != 3:
        sys.exit(__doc__)
    program, text_file, printed_file = args
    with open(text_file) as f:
        text = f.read()
    with open(printed_file) as f:
        printed = f.read()
    found = problems(program, text, printed, every_sentence)
    for problem in found:
        print(f"FAIL [{program} claims]: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
