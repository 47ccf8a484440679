// The worker: the library's WebAssembly, and the programs the page asks for run on it,
// one after another, over the files the page has put in its memory.
'use strict';
const start = () => TallyQuill({ onProgress: (done, size) => postMessage({ progress: size > 0 ? done / size : 1 }) });
let library = start();
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The bytes in the library's memory for the length of use(address, length).
function withBytes(lib, bytes, use) {
  const at = lib._malloc(Math.max(bytes.length, 1));
  lib.HEAPU8.set(bytes, at);
  try {
    return use(at, bytes.length);
  } finally {
    lib._free(at);
  }
}

const withName = (lib, name, use) => withBytes(lib, encoder.encode(name + '\0'), use);
const copied = (lib, at, size) => lib.HEAPU8.slice(at, at + size);

// job: files to put ({name: bytes}), files to remove (names), runs (each a program's
// name and its arguments), want (a file to send back in place of the last run's standard
// output). The first run that fails ends the job.
function perform(lib, job) {
  for (const [name, bytes] of Object.entries(job.files || {})) {
    withName(lib, name, (n) => withBytes(lib, bytes, (b, size) => lib._tq_put_file(n, b, size)));
  }
  for (const name of job.remove || []) withName(lib, name, (n) => lib._tq_remove_file(n));
  let status = 0;
  let errors = '';
  let output = new Uint8Array(0);
  for (const words of job.runs) {
    status = withBytes(lib, encoder.encode(words.map((w) => w + '\0').join('')), (w, size) => lib._tq_run(w, size));
    errors += decoder.decode(copied(lib, lib._tq_error(), lib._tq_error_size()));
    output = copied(lib, lib._tq_output(), lib._tq_output_size());
    if (status !== 0) break;
  }
  if (status === 0 && job.want) output = withName(lib, job.want, (n) => copied(lib, lib._tq_file(n), lib._tq_file_size(n)));
  return { seq: job.seq, status, errors, output };
}

// What this build of tqprint can do, from its own help: the page offers no more.
library.then((lib) => {
  const help = perform(lib, { seq: 0, runs: [['tqprint', '--help']] });
  const text = decoder.decode(help.output);
  postMessage({ features: { suggest: text.includes('--suggest'), text: text.includes('--text') } });
});

onmessage = async (event) => {
  const lib = await library;
  let reply;
  try {
    reply = perform(lib, event.data);
  } catch (e) {
    // The library stopped in the middle (out of memory, say): a fresh one for the next job.
    reply = { seq: event.data.seq, status: -1, errors: 'the page failed: ' + e + '\n', output: new Uint8Array(0) };
    library = start();
  }
  postMessage(reply, [reply.output.buffer]);
};
