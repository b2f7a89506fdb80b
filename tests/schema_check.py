"""The schema of descriptions, fed to Debian's validator (python3-jsonschema).

Usage: schema_check.py QZMAIN SOURCE_DIR

The schema QZMAIN prints must be a valid schema; every sample (but the
device table) and its dump must validate against it, and so must the
README's descriptions; and on each case of the table below the schema's
verdict and QZMAIN write's must be the ones given.
"""

import json
import pathlib
import re
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator

QZMAIN, SOURCE = sys.argv[1], pathlib.Path(sys.argv[2])

HEX_512 = "00" * 512

# (what it shows, description, the schema takes it, QZMAIN write takes it)
CASES = [
    ("form by number, code by name",
     {"forms": [{"form": "form 3903", "fields": {"amount1": 412, "line17CheckBox": "box a"}}]}, True, True),
    ("form by its code without the blank", {"forms": [{"form": "me"}]}, True, True),
    ("fields by their lines", {"forms": [{"form": "3903", "fields": {"line1": 412, "line3": 377}}]},
     True, True),
    ("line value by its line", {"state": {"returnLineValues": {"form6251.line1": 1.5}}}, True, True),
    ("text as wide as its field", {"clientRecord": {"state": "VT"}}, True, True),
    ("amount by its exact bytes",
     {"forms": [{"form": "3903", "fields": {"amount1": {"mbf": "00000000000000a0"}}}]}, True, True),
    ("digit field by number", {"forms": [{"form": "8615", "fields": {"parentFilingStatus": 4}}]}, True, True),
    ("state by name and entry key",
     {"state": {"filingStatus": "head of household", "returnLineValues": {"12": 1.5}}}, True, True),
    ("$schema at the top", {"$schema": "description.schema.json", "clientRecord": {"city": "Ashford"}},
     True, True),
    ("record by hex", {"records": [{"record": 3, "hex": HEX_512}]}, True, True),
    ("every character of code page 437", {"notepad": [bytes(range(256)).decode("cp437")]}, True, True),
    # Written with a warning; the schema marks it.
    ("code none of its field's", {"forms": [{"form": "W-2", "fields": {"ownerCode": "X"}}]}, False, True),
    ("unknown part", {"clent": "SMITH"}, False, False),
    ("unknown field", {"forms": [{"form": "3903", "fields": {"amount31": 1}}]}, False, False),
    ("a field by both its names", {"forms": [{"form": "3903", "fields": {"amount1": 1, "line1": 1}}]},
     False, False),
    ("unknown key of a form", {"forms": [{"form": "3903", "feilds": {}}]}, False, False),
    ("$schema inside a form", {"forms": [{"form": "3903", "$schema": "x"}]}, False, False),
    ("unknown form", {"forms": [{"form": "9999"}]}, False, False),
    ("amount as a text", {"forms": [{"form": "3903", "fields": {"amount1": "412"}}]}, False, False),
    ("text as a number", {"clientRecord": {"zipCode": 5999}}, False, False),
    ("text longer than its field", {"clientRecord": {"state": "VTX"}}, False, False),
    ("character outside code page 437", {"clientRecord": {"city": "Z\u00fcrich \u20ac"}}, False, False),
    ("coded value too long for its field", {"forms": [{"form": "W-2", "fields": {"ownerCode": "wife"}}]},
     False, False),
    ("amount beyond the file's reals", {"forms": [{"form": "3903", "fields": {"amount1": 1e39}}]}, False, False),
    ("digit field too wide", {"forms": [{"form": "8615", "fields": {"parentExemptions": 100}}]}, False, False),
    ("filler of the wrong length", {"forms": [{"form": "3903", "filler": "00"}]}, False, False),
    ("state value of the wrong type", {"state": {"filingStatus": 2}}, False, False),
    ("unknown state value", {"state": {"taxpayerSSN": "212-55-0417"}}, False, False),
    ("seven printer codes", {"state": {"printerCodes": [""] * 7}}, False, False),
    ("entry key that is no number", {"state": {"returnLineValues": {"twelve": 1}}}, False, False),
    ("record number past the directory's", {"records": [{"record": 1000, "hex": HEX_512}]}, False, False),
]


def qzmain(*args):
    return subprocess.run([QZMAIN, *args], capture_output=True, text=True)


def readme_descriptions():
    text = (SOURCE / "README.md").read_text(encoding="utf-8")
    return [json.loads(block) for block in re.findall(r"^```json\n(.*?)^```$", text, re.S | re.M)]


def main():
    schema = json.loads(qzmain("schema").stdout)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    failures = []

    def expect(name, description, valid):
        errors = list(validator.iter_errors(description))
        if bool(errors) == valid:
            said = "; ".join(f"{'/'.join(map(str, e.absolute_path))}: {e.message[:160]}" for e in errors[:3])
            failures.append(f"{name}: the schema {'refuses' if errors else 'takes'} it {said}")

    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        samples = [p for p in sorted((SOURCE / "samples").glob("*.json")) if p.name != "devices.json"]
        for sample in samples:
            expect(f"samples/{sample.name}", json.loads(sample.read_text(encoding="utf-8")), True)
            base = str(folder / sample.stem)
            written = qzmain("write", str(sample), "--base", base)
            dumped = qzmain("dump", "--base", base)
            if written.returncode or dumped.returncode:
                failures.append(f"samples/{sample.name}: write or dump failed: {written.stderr}{dumped.stderr}")
                continue
            expect(f"the dump of samples/{sample.name}", json.loads(dumped.stdout), True)
        readme = readme_descriptions()
        if not readme:
            failures.append("the README shows no description")
        for i, description in enumerate(readme):
            expect(f"the README's description {i + 1}", description, True)
        for i, (name, description, valid, takes) in enumerate(CASES):
            expect(name, description, valid)
            path = folder / f"case{i}.json"
            path.write_text(json.dumps(description), encoding="utf-8")
            written = qzmain("write", str(path), "--base", str(folder / f"CASE{i}"))
            if (written.returncode == 0) != takes:
                failures.append(f"{name}: QZMAIN write {'takes' if written.returncode == 0 else 'refuses'} "
                                f"it: {written.stderr.strip()}")

    for failure in failures:
        print(failure)
    print(f"{len(samples)} samples, {len(readme)} README descriptions, {len(CASES)} cases: "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
