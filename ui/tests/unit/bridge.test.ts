import { afterEach, describe, expect, it, vi } from "vitest";
import bridgeList from "../../../contract/bridge.json";
import { api } from "../../src/bridge/commands";
import { EVENT_NAMES } from "../../src/bridge/events";
import { bothHosts, type HostKind } from "./fakeHosts";

interface Posted {
  command: string;
  args: Record<string, unknown>;
}

/** Calls one client function with placeholder arguments; answers what it posted to the core. */
async function posted(host: HostKind, call: (...args: unknown[]) => Promise<unknown>): Promise<Posted> {
  const fake = host.install(() => ({ ok: true, value: "null" }));
  await call("x", "x", "x");
  expect(fake.posted.map((p) => p.channel)).toEqual(["quillpad"]);
  return JSON.parse(fake.posted[0].body) as Posted;
}

const listedCommands: Record<string, { args: Record<string, string> }> = bridgeList.commands;

describe.each(bothHosts)("the pages keep to the command and event list ($name)", (host) => {
  afterEach(() => vi.unstubAllGlobals());

  it.each(Object.entries(api))("%s calls a listed command with its listed argument keys", async (_, call) => {
    const { command, args } = await posted(host, call as (...args: unknown[]) => Promise<unknown>);
    expect(Object.keys(listedCommands)).toContain(command);
    expect(Object.keys(args).sort()).toEqual(Object.keys(listedCommands[command].args).sort());
  });

  it("the typed events are the listed events", () => {
    expect([...EVENT_NAMES].sort()).toEqual(Object.keys(bridgeList.events).sort());
  });
});
