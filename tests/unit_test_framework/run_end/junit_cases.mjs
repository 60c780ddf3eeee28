// Reads a JUnit document as CI servers do, with the junit2json reader, and
// prints one line per test case: "classname::name verdict".
//   node junit_cases.mjs MODULES_DIR FILE
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, file] = process.argv.slice(2);
const require = createRequire(join(modules, 'index.js'));
const { parse } = await import(pathToFileURL(require.resolve('junit2json')).href);
const document = await parse(readFileSync(file, 'utf8'));
const suites = document.testsuite ?? [document];
for (const suite of suites) {
  for (const c of suite.testcase ?? []) {
    const verdict = c.error ? 'error' : c.failure ? 'failure' : c.skipped ? 'skipped' : 'passed';
    console.log(`${c.classname ?? ''}::${c.name} ${verdict}`);
  }
}
