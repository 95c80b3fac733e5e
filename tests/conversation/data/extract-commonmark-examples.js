// Rebuilds commonmark-inline-examples.json from the npm package commonmark-spec:
//   npm pack commonmark-spec && tar xzf commonmark-spec-*.tgz
//   node extract-commonmark-examples.js package > commonmark-inline-examples.json
// Only the inline sections are kept; of "Links", only the inline links, since
// reference links need definitions, which are block syntax.
'use strict';
const path = require('path');
const dir = path.resolve(process.argv[2] || 'package');
const commonmark = require(dir);
const version = require(path.join(dir, 'package.json')).version;
const sections = ['Backslash escapes', 'Code spans', 'Emphasis and strong emphasis', 'Links', 'Autolinks',
                  'Raw HTML', 'Hard line breaks', 'Soft line breaks', 'Textual content'];
const firstReferenceLink = commonmark.tests.find(e => e.section === 'Links' && /^\[[^\]]+\]: /m.test(e.markdown)).number;
const examples = commonmark.tests
    .filter(e => sections.includes(e.section))
    .filter(e => e.section !== 'Links' || e.number < firstReferenceLink)
    .map(e => ({number: e.number, section: e.section, markdown: e.markdown, html: e.html}));
process.stdout.write(JSON.stringify({source: 'commonmark-spec ' + version, examples}, null, 1) + '\n');
