// The REST client's transport: each request is made by the program (see
// serviceRequest.ts), and its reply settled as axios settles one.
import axios, { AxiosError, AxiosHeaders, type AxiosAdapter, type AxiosResponse } from "axios";
import { serviceApiBase } from "../bridge/bridge";
import { NoReply, sendToService } from "./serviceRequest";

const headerText = (value: unknown) => (typeof value === "string" && value ? value : undefined);

export const serviceTransport: AxiosAdapter = async (config) => {
  const url = axios.getUri(config);
  const base = serviceApiBase();
  if (!url.startsWith(`${base}/`))
    throw new AxiosError(`Not a request to the service: ${url.split(/[?#]/)[0]}`, AxiosError.ERR_BAD_REQUEST, config);
  if (config.data !== undefined && typeof config.data !== "string")
    throw new AxiosError("Only a text body can be sent to the service", AxiosError.ERR_BAD_REQUEST, config);
  let reply;
  try {
    reply = await sendToService({
      method: (config.method ?? "get").toUpperCase(),
      path: url.slice(base.length),
      authorization: headerText(config.headers.get("Authorization")),
      contentType: headerText(config.headers.get("Content-Type")),
      body: config.data as string | undefined,
    });
  } catch (error) {
    if (!(error instanceof NoReply)) throw error;
    const failure = new AxiosError("Network Error", AxiosError.ERR_NETWORK, config);
    failure.cause = error;
    throw failure;
  }
  const response: AxiosResponse = {
    data: reply.body,
    status: reply.status,
    statusText: "",
    headers: new AxiosHeaders(reply.headers),
    config,
  };
  if (!config.validateStatus || config.validateStatus(reply.status)) return response;
  const code = reply.status >= 500 ? AxiosError.ERR_BAD_RESPONSE : AxiosError.ERR_BAD_REQUEST;
  throw new AxiosError(`Request failed with status code ${reply.status}`, code, config, null, response);
};
