// The page: its controls, the worker that runs tqbook and tqprint on the chosen text, and
// PDF.js for a PDF's pages. The build puts before this script the worker's source
// (workerSource), PDF.js's own worker (pdfWorkerSource) and the default omit list
// (defaultOmit).
'use strict';

const $ = (id) => document.getElementById(id);
const blobUrl = (text) => URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
const encoder = new TextEncoder();
const decoder = new TextDecoder();

const worker = new Worker(blobUrl(workerSource));
pdfjsLib.GlobalWorkerOptions.workerSrc = blobUrl(pdfWorkerSource);

const omitName = 'TALQUILL.OMT';
const termsName = 'terms.txt';
const extensions = { text: '.txt', markdown: '.md', html: '.html', latex: '.tex', docbook: '.xml', troff: '.ms', tql: '.tql' };

const book = {
  name: null,      // the text's name in the worker's memory
  bytes: null,     // the text, a PDF's as its pages' text
  indexed: null,   // the settings its index in the worker was made with
  seq: 0,          // the last job sent: an older reply is stale
  pending: null,   // that job
  gone: [],        // the files of a text chosen before, to be taken out of the worker
  downloadUrl: null,
  features: {},    // what this build of tqprint can do (worker.js)
};

// The text's own name without its folders, which the programs' messages name it by; a
// PDF's text is named as pdftotext names it.
function textName(fileName) {
  const base = fileName.replace(/^.*[\\/]/, '') || 'book.txt';
  return /\.pdf$/i.test(base) ? base.replace(/\.pdf$/i, '.txt') : base;
}

// The index beside the text, as tqbook names it: the name without its extension.
function indexName(name) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) + '.tql';
}

function isPdf(fileName, bytes) {
  return /\.pdf$/i.test(fileName) || decoder.decode(bytes.subarray(0, 5)) === '%PDF-';
}

// A PDF's text as pdftotext gives it: each page's lines, then a form feed.
async function pdfText(bytes) {
  const pdf = await pdfjsLib.getDocument({ data: bytes, isEvalSupported: false, disableFontFace: true }).promise;
  const pages = [];
  for (let n = 1; n <= pdf.numPages; ++n) {
    const content = await (await pdf.getPage(n)).getTextContent();
    let page = '';
    for (const item of content.items) page += item.str + (item.hasEOL ? '\n' : '');
    pages.push(page.endsWith('\n') || page === '' ? page : page + '\n');
    $('progress').value = n / pdf.numPages;
  }
  await pdf.destroy();
  return encoder.encode(pages.map((p) => p + '\f').join(''));
}

function setStatus(text) {
  $('status').textContent = text;
}

function indexSettings() {
  return JSON.stringify([book.name, $('first-page').value, $('lines-per-page').value, $('omit').value]);
}

function bookRun() {
  const words = ['tqbook', '-q', '--omit=' + omitName, '-o', indexName(book.name), book.name, $('first-page').value.trim() || '1'];
  const lines = $('lines-per-page').value.trim();
  if (lines !== '') words.push(lines);
  return words;
}

function printRun() {
  const words = ['tqprint', '--format=' + $('format').value, '--range-style=' + $('range-style').value];
  words.push('--ranges=' + ($('ranges').value.trim() || '3'), '--sort=' + $('sort').value);
  if ($('fold').checked) words.push('--fold');
  if ($('terms').value.trim() !== '') words.push('--terms=' + termsName);
  if (book.features.text) words.push(...textOptions());
  words.push(indexName(book.name));
  return words;
}

// The text itself, read as tqbook read it, where tqprint can: its words spelt as the
// text spells them, and the phrases of a terms file found in it; the omit list leaves
// out the same words there.
function textOptions() {
  const words = ['--text=' + book.name, '--first-page=' + ($('first-page').value.trim() || '1')];
  const lines = $('lines-per-page').value.trim();
  if (lines !== '') words.push('--lines-per-page=' + lines);
  words.push('--omit=' + omitName);
  return words;
}

// Sends what the settings need now: the text indexed again when its settings changed,
// then the index printed in the chosen format (or the index file itself).
function update() {
  if (!book.bytes) return;
  const job = { files: {}, runs: [], want: null };
  const settings = indexSettings();
  if (book.indexed !== settings) {
    job.files[book.name] = book.bytes;
    job.files[omitName] = encoder.encode($('omit').value);
    job.runs.push(bookRun());
    job.indexes = settings;
  }
  if ($('format').value === 'tql') {
    job.want = indexName(book.name);
  } else {
    job.files[termsName] = encoder.encode($('terms').value);
    job.runs.push(printRun());
  }
  send(job);
}

// The job to the worker, with the files of a text chosen before to take out; only its
// reply will be shown.
function send(job) {
  job.seq = ++book.seq;
  job.remove = book.gone;
  book.gone = [];
  book.pending = job;
  setStatus('working');
  $('progress').removeAttribute('value');
  worker.postMessage(job);
}

// The terms tqprint suggests for the text, to edit; the index printed with them.
function suggest() {
  if (!book.bytes) return;
  const files = { [book.name]: book.bytes, [omitName]: encoder.encode($('omit').value) };
  send({ files, runs: [['tqprint', '--suggest', ...textOptions()]], suggests: true });
}

function showResult(reply) {
  const job = book.pending;
  if (job.suggests && reply.status === 0) {
    $('terms').value = decoder.decode(reply.output);
    update();
    return;
  }
  if (reply.status === 0 && job.indexes) book.indexed = job.indexes;
  // A failed index is not there; a page that failed has lost every file.
  if ((reply.status !== 0 && job.indexes) || reply.status < 0) book.indexed = null;
  $('output').textContent = decoder.decode(reply.output);
  $('messages').textContent = reply.status === 0 ? reply.errors : '';
  $('progress').value = 1;
  setStatus(reply.status === 0 ? 'done' : reply.errors.trimEnd() || 'failed');
  offerDownload(reply.status === 0 ? reply.output : null);
}

function offerDownload(bytes) {
  const link = $('download');
  if (book.downloadUrl) URL.revokeObjectURL(book.downloadUrl);
  book.downloadUrl = null;
  link.removeAttribute('href');
  link.setAttribute('aria-disabled', 'true');
  if (!bytes) return;
  const format = $('format').value;
  book.downloadUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.href = book.downloadUrl;
  link.download = indexName(book.name).replace(/\.tql$/, format === 'tql' ? '.tql' : '-index' + extensions[format]);
  link.setAttribute('aria-disabled', 'false');
}

function offerSuggest() {
  const button = $('suggest');
  button.disabled = !book.features.suggest || !book.bytes;
  button.title = !book.features.suggest ? 'Suggest is not available: this build of tqprint cannot suggest terms'
    : !book.bytes ? 'Choose a text first' : 'Fill the terms with the names and frequent words of the text';
}

worker.onmessage = (event) => {
  const reply = event.data;
  if ('features' in reply) {
    book.features = reply.features;
    offerSuggest();
    return;
  }
  if ('progress' in reply) {
    $('progress').value = reply.progress;
    return;
  }
  if (reply.seq === book.seq) showResult(reply);
};

async function chooseText(file) {
  if (!file) return;
  setStatus('reading ' + file.name);
  try {
    let bytes = new Uint8Array(await file.arrayBuffer());
    if (isPdf(file.name, bytes)) bytes = await pdfText(bytes);
    const name = textName(file.name);
    if (book.name && book.name !== name) book.gone.push(book.name, indexName(book.name));
    book.name = name;
    book.bytes = bytes;
    book.indexed = null;
    offerSuggest();
    update();
  } catch (e) {
    setStatus('cannot read ' + file.name + ': ' + (e && e.message ? e.message : e));
  }
}

// Typing is sent once it pauses, but the status says at once that the output is no
// longer complete; a change (the field left, a step of its arrows) is sent at once.
function whenTyped(element) {
  let timer = null;
  element.addEventListener('input', () => {
    if (book.bytes) setStatus('working');
    clearTimeout(timer);
    timer = setTimeout(update, 400);
  });
  element.addEventListener('change', () => {
    clearTimeout(timer);
    update();
  });
}

function setUp() {
  $('omit').value = defaultOmit;
  $('text-file').addEventListener('change', () => chooseText($('text-file').files[0]));
  for (const id of ['first-page', 'lines-per-page', 'ranges', 'omit', 'terms']) whenTyped($(id));
  for (const id of ['format', 'range-style', 'sort', 'fold']) $(id).addEventListener('change', update);
  $('suggest').addEventListener('click', suggest);
  offerSuggest();
  const zone = document.body;
  zone.addEventListener('dragover', (e) => {
    e.preventDefault();
    $('drop-zone').classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => $('drop-zone').classList.remove('dragging'));
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    $('drop-zone').classList.remove('dragging');
    chooseText(e.dataTransfer.files[0]);
  });
}

setUp();
