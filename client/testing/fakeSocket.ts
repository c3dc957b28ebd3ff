// A socket the tests drive by hand: open it, feed it frames, drop it with a code.
export class FakeSocket {
  static made: FakeSocket[] = [];
  static latest(): FakeSocket {
    return FakeSocket.made[FakeSocket.made.length - 1];
  }

  readyState = 0;
  /** Every frame the client sent, parsed. */
  sent: any[] = [];
  onopen: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  onclose: ((event: { code: number }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;

  constructor(readonly url: string) {
    FakeSocket.made.push(this);
  }

  send(text: string): void {
    if (this.readyState !== 1) throw new Error('socket not open');
    this.sent.push(JSON.parse(text));
  }

  close(code = 1000): void {
    if (this.readyState === 3) return;
    this.readyState = 3;
    this.onclose?.({ code });
  }

  open(): void {
    this.readyState = 1;
    this.onopen?.({});
  }

  receive(message: unknown): void {
    this.onmessage?.({ data: typeof message === 'string' ? message : JSON.stringify(message) });
  }

  sentOfType(t: string): any[] {
    return this.sent.filter((frame) => frame.t === t);
  }
}
