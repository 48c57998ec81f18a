// A transport whose reads take their bytes from the run's pace: the one
// place the download speed limit is applied, below every kind of fetch.
#pragma once

#include <memory>

#include "patch/delivery/pace.h"
#include "platform/http_transport.h"

namespace delivery {

class PacedTransport : public platform::HttpTransport {
 public:
  PacedTransport(std::unique_ptr<platform::HttpTransport> inner, Pace& pace) : inner_(std::move(inner)), pace_(pace) {}

  OpenResult Open(const std::string& url) override { return Pass().Open(url); }
  OpenResult OpenHead(const std::string& url) override { return Pass().OpenHead(url); }
  OpenResult OpenWithHeader(const std::string& url, const std::string& header) override {
    return Pass().OpenWithHeader(url, header);
  }
  bool Resend(const std::string& header) override { return inner_->Resend(header); }
  int Status() override { return inner_->Status(); }
  std::int64_t ContentLength() override { return inner_->ContentLength(); }
  std::string ContentRange() override { return inner_->ContentRange(); }
  bool QueryAvailable(std::uint32_t* bytes) override { return inner_->QueryAvailable(bytes); }
  bool Read(void* buffer, std::uint32_t size, std::uint32_t* got) override;
  void Close() override { inner_->Close(); }
  void Drop() override { inner_->Drop(); }
  bool IsOpen() const override { return inner_->IsOpen(); }

 private:
  // The ceiling set on this transport goes with the request to the real one.
  platform::HttpTransport& Pass() {
    inner_->LimitBody(TakeLimit());
    return *inner_;
  }

  std::unique_ptr<platform::HttpTransport> inner_;
  Pace& pace_;
};

}  // namespace delivery
