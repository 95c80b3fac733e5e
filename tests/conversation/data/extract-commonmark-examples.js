// Rebuilds commonmark-inline-examples.json and commonmark-block-examples.json
// from the npm package commonmark-spec:
//   npm pack commonmark-spec && tar xzf commonmark-spec-*.tgz
//   node extract-commonmark-examples.js package > commonmark-inline-examples.json
//   node extract-commonmark-examples.js package blocks > commonmark-block-examples.json
// Of the inline sections, "Links" keeps only the inline links, since reference
// links need definitions, which are block syntax.
'use strict';
const path = require('path');
const dir = path.resolve(process.argv[2] || 'package');
const commonmark = require(dir);
const version = require(path.join(dir, 'package.json')).version;
const blocks = process.argv[3] === 'blocks';
const blockSections = ['Tabs', 'Thematic breaks', 'ATX headings', 'Setext headings', 'Indented code blocks',
                       'Fenced code blocks', 'HTML blocks', 'Link reference definitions', 'Paragraphs',
                       'Blank lines', 'Block quotes', 'List items', 'Lists'];
const inlineSections = ['Backslash escapes', 'Code spans', 'Emphasis and strong emphasis', 'Links', 'Autolinks',
                  'Raw HTML', 'Hard line breaks', 'Soft line breaks', 'Textual content'];
const firstReferenceLink = commonmark.tests.find(e => e.section === 'Links' && /^\[[^\]]+\]: /m.test(e.markdown)).number;
const sections = blocks ? blockSections : inlineSections;
// The spec writes a tab as an arrow; its own test runner reads it back as a tab.
const tabs = text => blocks ? text.replace(/\u2192/g, '\t') : text;
const examples = commonmark.tests
    .filter(e => sections.includes(e.section))
    .filter(e => blocks || e.section !== 'Links' || e.number < firstReferenceLink)
    .map(e => ({number: e.number, section: e.section, markdown: tabs(e.markdown), html: tabs(e.html)}));
process.stdout.write(JSON.stringify({source: 'commonmark-spec ' + version, examples}, null, 1) + '\n');
