// Starts the real service on a free port with a fresh data folder, signs
// people in through its mail drop, lets them join events, and talks to the
// event socket. Used by every end-to-end test.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const serverBin = resolve(repoRoot, process.env.QV_SERVER_BIN || 'build/server/quorvel-server');
export const clientDir = resolve(repoRoot, 'client/dist');

/** The built client's largest asset, as the service serves it: { path, bytes }. */
export function largestAsset() {
  return readdirSync(join(clientDir, 'assets'))
    .map((name) => ({ path: `/assets/${name}`, bytes: statSync(join(clientDir, 'assets', name)).size }))
    .reduce((a, b) => (b.bytes > a.bytes ? b : a));
}
/** The version the client and the shell are built with. */
export const VERSION = readFileSync(resolve(repoRoot, 'VERSION'), 'utf8').trim();

function launch(dataDir, devCodes, extraArgs, fileLimit) {
  const args = ['--port', '0', '--data', dataDir, '--client', clientDir, ...extraArgs];
  if (devCodes) args.push('--dev-codes');
  const child = fileLimit
    ? spawn('bash', ['-c', `ulimit -n ${fileLimit} && exec "$0" "$@"`, serverBin, ...args], {
        stdio: ['ignore', 'pipe', 'pipe'],
      })
    : spawn(serverBin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const log = [];
  child.stderr.on('data', (b) => log.push(b.toString()));
  const port = new Promise((ok, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`service did not start:\n${log.join('')}`)), 15000);
    child.stdout.on('data', (b) => {
      out += b.toString();
      const m = /listening on http:\/\/[^:\s]+:(\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        ok(Number(m[1]));
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`service exited (${code}):\n${log.join('')}`));
    });
  });
  return { child, port, log };
}

// A report of the sanitizer build (QV_SERVER_BIN pointing at it) fails the test that ran the service.
function checkNoSanitizerReport(log) {
  if (/(Address|Leak|UndefinedBehavior)Sanitizer|runtime error:/.test(log))
    throw new Error(`the service reported a fault:\n${log}`);
}

/** Resolves { code, signal } once the process has ended. */
function exited(child) {
  const status = () => ({ code: child.exitCode, signal: child.signalCode });
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(status());
  return new Promise((ok) => child.once('exit', () => ok(status())));
}

/**
 * Starts quorvel-server. Returns { url, port, pid, dataDir, stop(), kill9(), restart(), log(), rssMb() }.
 * stop() resolves the exit status { code, signal }. restart() starts it again on the same data
 * folder (a new port, so read `url` again); `lastExit` is then the status the stop before it ended with.
 * `fileLimit` starts it with that many file descriptors at most.
 */
export async function startServer({ devCodes = true, dataDir, args = [], fileLimit } = {}) {
  const ownDir = !dataDir;
  const dir = dataDir ?? mkdtempSync(join(tmpdir(), 'qv-data-'));
  let run = launch(dir, devCodes, args, fileLimit);
  const server = {
    dataDir: dir,
    port: 0,
    url: '',
    get pid() {
      return run.child.pid;
    },
    log: () => run.log.join(''),
    /** The process's resident memory now (VmRSS), in MB. */
    rssMb: () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${run.child.pid}/status`, 'utf8'))[1]) / 1024,
    async stop() {
      run.child.kill('SIGTERM');
      const status = await exited(run.child);
      checkNoSanitizerReport(server.log());
      if (ownDir && !server.keepData) rmSync(dir, { recursive: true, force: true });
      return status;
    },
    async kill9() {
      run.child.kill('SIGKILL');
      await exited(run.child);
    },
    async restart() {
      if (run.child.exitCode === null && run.child.signalCode === null) run.child.kill('SIGTERM');
      server.lastExit = await exited(run.child);
      checkNoSanitizerReport(server.log());
      run = launch(dir, devCodes, args, fileLimit);
      server.port = await run.port;
      server.url = `http://127.0.0.1:${server.port}`;
      return server;
    },
  };
  server.port = await run.port;
  server.url = `http://127.0.0.1:${server.port}`;
  return server;
}

/** JSON request against the service; resolves { status, body }. */
export async function api(server, method, path, { token, body } = {}) {
  const headers = {};
  if (token) headers.authorization = `Bearer ${token}`;
  if (body !== undefined) headers['content-type'] = 'application/json';
  const res = await fetch(server.url + path, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  let parsed = text;
  try {
    parsed = JSON.parse(text);
  } catch {
    /* not JSON */
  }
  return { status: res.status, body: parsed };
}

/** The newest sign-in code mailed to this address, read from data/mail/. */
export function codeFromMailDrop(server, email) {
  const dir = join(server.dataDir, 'mail');
  const files = readdirSync(dir)
    .filter((f) => f.endsWith('.eml'))
    .sort();
  for (const f of files.reverse()) {
    const text = readFileSync(join(dir, f), 'utf8');
    if (!text.includes(`To: ${email.toLowerCase()}\r\n`)) continue;
    const m = /sign-in code is (\d{6})/.exec(text);
    if (m) return m[1];
  }
  throw new Error(`no sign-in mail for ${email}`);
}

/** Signs in (creating the account on first use) and returns the session token. */
export async function signIn(server, email, name = '') {
  const asked = await api(server, 'POST', '/api/auth/code', { body: { email } });
  if (asked.status !== 200) throw new Error(`code request failed: ${JSON.stringify(asked.body)}`);
  const code = asked.body.devCode ?? codeFromMailDrop(server, email);
  const verified = await api(server, 'POST', '/api/auth/verify', { body: { email, code, name } });
  if (verified.status !== 200) throw new Error(`verify failed: ${JSON.stringify(verified.body)}`);
  return verified.body.token;
}

/** signIn that also answers the account and the session's download key: { token, user, downloadKey }. */
export async function signInUser(server, email, name = '') {
  const token = await signIn(server, email, name);
  const { downloadKey, ...user } = (await api(server, 'GET', '/api/me', { token })).body;
  return { token, user, downloadKey };
}

/**
 * Opens an event socket. Returns { ws, messages, send(msg), next(test, ms), closed }:
 * `next` waits for the first message (not taken yet) that passes `test`;
 * `closed` resolves { code, reason } when the socket closes.
 */
export async function openSocket(server, eventId, token, { headers } = {}) {
  const { default: WebSocket } = await import('ws');
  const url = `${server.url.replace('http', 'ws')}/api/events/${eventId}/ws?token=${encodeURIComponent(token)}&dev=e2e`;
  const ws = new WebSocket(url, { headers });
  const messages = [];
  const waiters = [];
  let taken = 0;
  const closed = new Promise((ok) => ws.on('close', (code, reason) => ok({ code, reason: reason.toString() })));
  ws.on('message', (data) => {
    let msg;
    try {
      msg = JSON.parse(data.toString());
    } catch {
      return;
    }
    messages.push(msg);
    for (const w of [...waiters]) w();
  });
  ws.on('error', () => {});
  await new Promise((ok) => {
    ws.once('open', ok);
    ws.once('close', ok);
  });
  const socket = {
    ws,
    messages,
    closed,
    send: (msg) => ws.send(typeof msg === 'string' ? msg : JSON.stringify(msg)),
    /** The next message after the ones already taken that passes `test`. */
    next(test = () => true, ms = 5000) {
      return new Promise((ok, fail) => {
        const look = () => {
          for (let i = taken; i < messages.length; i++) {
            if (test(messages[i])) {
              taken = i + 1;
              waiters.splice(waiters.indexOf(look), 1);
              clearTimeout(timer);
              ok(messages[i]);
              return;
            }
          }
        };
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(look), 1);
          fail(new Error(`no matching message in ${ms} ms; got ${JSON.stringify(messages.slice(taken))}`));
        }, ms);
        waiters.push(look);
        look();
      });
    },
    close: () => ws.close(),
  };
  return socket;
}

let cidCounter = 0;
/** A fresh operation client id. */
export function cid() {
  cidCounter += 1;
  return `c${Date.now().toString(36)}${cidCounter.toString(36)}`;
}

/** Sends operations in "ops" messages, as many as the service takes at a time, and resolves all their "ack" results. */
export async function sendOps(socket, ops) {
  // The service takes at most this many per message and leaves the rest unanswered, for the sender to send again.
  const perMessage = 1000;
  const results = [];
  let from = 0;
  do {
    const part = ops.slice(from, from + perMessage);
    socket.send({ t: 'ops', rid: cid(), ops: part.map((op) => ({ cid: cid(), ...op })) });
    results.push(...(await socket.next((m) => m.t === 'ack')).results);
    from += perMessage;
  } while (from < ops.length);
  return results;
}

/** Signs a person in and makes them a member with `role` through a one-use invitation; resolves signInUser's answer. */
export async function addMember(server, leadToken, eventId, email, name, role, label = name) {
  const invite = await api(server, 'POST', `/api/events/${eventId}/invites`, {
    token: leadToken,
    body: { role, label, days: 7, maxUses: 1 },
  });
  if (invite.status !== 200) throw new Error(`invitation refused: ${JSON.stringify(invite.body)}`);
  const person = await signInUser(server, email, name);
  const joined = await api(server, 'POST', '/api/join', { token: person.token, body: { code: invite.body.code } });
  if (joined.status !== 200) throw new Error(`join refused: ${JSON.stringify(joined.body)}`);
  return person;
}

/** Sends operations on a socket opened for them, as the client does; resolves the acknowledgement's results. */
export async function sendEventOps(server, token, eventId, ops) {
  const socket = await openSocket(server, eventId, token);
  try {
    await socket.next((m) => m.t === 'presence');
    return await sendOps(socket, ops);
  } finally {
    socket.close();
  }
}

/** Opens a socket and resolves { socket, snap } after "hello". */
export async function connect(server, eventId, token) {
  const socket = await openSocket(server, eventId, token);
  socket.send({ t: 'hello', since: 0 });
  const snap = await socket.next((m) => m.t === 'snap');
  return { socket, snap };
}

/** The person's "snap" message for the event, on a socket opened and closed for it. */
export async function snapshot(server, eventId, token) {
  const { socket, snap } = await connect(server, eventId, token);
  socket.close();
  return snap;
}
