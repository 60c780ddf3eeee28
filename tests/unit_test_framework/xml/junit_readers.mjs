// What two npm JUnit readers make of a document: one line each, and a
// complaint (exit 1) when a reader's totals from the testsuite attributes
// differ from what the testcase elements say.
//
//   node junit_readers.mjs MODULES_DIR DOCUMENT
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';

const [modules, document] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'index.js'));
const { parse: junit2json } = await import(require.resolve('junit2json'));
const { parse: resultsParser } = require('test-results-parser');

let failed = false;
const complain = (text) => {
  console.log(`  READERS DISAGREE: ${text}`);
  failed = true;
};

// junit2json: the attributes as written, and the elements counted.
// A testsuites root holding one testsuite is read through that testsuite.
const root = await junit2json(readFileSync(document, 'utf8'));
const suite = (root.testsuite ?? [root])[0];
const cases = suite.testcase ?? [];
const count = (kind) => cases.filter((c) => c[kind] !== undefined).length;
const elements = { tests: cases.length, failures: count('failure'), errors: count('error'),
                   skipped: count('skipped') };
console.log(`junit2json: tests=${suite.tests} failures=${suite.failures} errors=${suite.errors}` +
            ` skipped=${suite.skipped}; elements: ${JSON.stringify(elements)}`);
for (const key of Object.keys(elements))
  if (Number(suite[key]) !== elements[key])
    complain(`junit2json ${key}: attribute ${suite[key]}, elements ${elements[key]}`);
const mixed = cases.filter((c) => c.failure !== undefined && c.error !== undefined).length;
if (mixed !== 0)
  complain(`${mixed} testcase elements with both <failure> and <error>`);

// test-results-parser: totals from the attributes, statuses from the elements.
const result = resultsParser({ type: 'junit', files: [path.resolve(document)] });
const statuses = { PASS: 0, FAIL: 0, SKIP: 0 };
for (const s of result.suites)
  for (const c of s.cases)
    statuses[c.status] += 1;
console.log(`test-results-parser: total=${result.total} passed=${result.passed}` +
            ` failed=${result.failed} errors=${result.errors} skipped=${result.skipped};` +
            ` cases: ${JSON.stringify(statuses)}`);
if (result.passed !== statuses.PASS)
  complain(`test-results-parser passed=${result.passed}, passing cases ${statuses.PASS}`);
if (result.failed + result.errors !== statuses.FAIL)
  complain(`test-results-parser failed+errors=${result.failed + result.errors},` +
           ` failing cases ${statuses.FAIL}`);
if (result.skipped !== statuses.SKIP)
  complain(`test-results-parser skipped=${result.skipped}, skipped cases ${statuses.SKIP}`);

process.exit(failed ? 1 : 0);
